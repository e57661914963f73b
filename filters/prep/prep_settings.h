// PrepSettings: what the preparation filter does to one sequence, document or page: the scaling
// plan, the overlays and the device's imageable area. Made for one hook call; reads the ticket
// it is given and changes only its scaling request (PrepareScaling).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "filterpipeline.h"
#include "imageable_area_memo.h"
#include "kx/com_ptr.h"
#include "msxml6.h"
#include "overlay.h"
#include "page_scaler.h"
#include "print_ticket_manager.h"
#include "resource_part_cache.h"

namespace kx {

class PrepSettings {
 public:
  // The memo is the job's: the device's imageable areas already asked for.
  // The cache, when given, is the job's: overlays keep their libraries and measurements in it.
  PrepSettings(PrintTicketManager& ticketManager, std::u16string_view privateNamespace,
               IPrintPipelinePropertyBag* propertyBag, ImageableAreaMemo& imageableAreas,
               OverlayJobCache* overlayCache = nullptr)
      : ticketManager_(ticketManager),
        privateNamespace_(privateNamespace),
        propertyBag_(propertyBag),
        imageableAreas_(imageableAreas),
        overlayCache_(overlayCache) {}

  // Reads the overlays' settings, the job's time and identity and the imageable area for the
  // page of that number (from 1). Absent settings are no failure.
  HRESULT ReadPageSettings(IXMLDOMDocument2* ticket, UINT pageNumber);
  // Builds the scaling plan from the ticket's request and rewrites the ticket: the target paper
  // for FitToPaper, and the neutral request in every case (changed is then set).
  HRESULT PrepareScaling(IXMLDOMDocument2* ticket, BOOL* changed);
  // Adds each overlay's resource part to the page; an overlay whose part fails is dropped.
  HRESULT AttachOverlayResources(IXpsDocumentConsumer* writer, IFixedPage* page,
                                 ResourcePartCache& cache);

  // A scaling plan that changes the page.
  bool ScalingActive() const { return scaler_ && scaler_->IsActive(); }
  // Anything to draw or scale on the page.
  bool HasWork() const { return watermark_ || headerFooter_ || ScalingActive(); }

  PageScaler* Scaler() const { return scaler_.get(); }
  Overlay* Watermark() const { return watermark_.get(); }
  Overlay* HeaderFooter() const { return headerFooter_.get(); }
  const float* ImageableArea() const { return imageableArea_; }

 private:
  HRESULT ReadImageableArea(IXMLDOMDocument2* ticket, const MediaSizeSettings& media,
                            ImageableAreaSettings* area);
  // The printer, the user's token and the job id from the property bag, each when it is there.
  void ReadJobIdentity(OverlayParams* params, std::optional<ULONG>* jobId);

  PrintTicketManager& ticketManager_;
  std::u16string privateNamespace_;
  ComPtr<IPrintPipelinePropertyBag> propertyBag_;
  ImageableAreaMemo& imageableAreas_;
  OverlayJobCache* overlayCache_;
  std::unique_ptr<PageScaler> scaler_;
  std::unique_ptr<Overlay> watermark_;
  std::unique_ptr<Overlay> headerFooter_;
  float imageableArea_[4] = {0, 0, 0, 0};  // x, y, width, height in page units
};

}  // namespace kx
