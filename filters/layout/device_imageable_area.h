// DeviceImageableArea: the imageable area the device reports for a media size, obtained by
// writing the media size into a ticket and asking the print ticket service for the
// capabilities of that ticket. The ticket it is given is only read: media sizes are written
// into a copy of it, which RestoreMedia drops. Borrows the manager, the ticket and the cache
// for one page.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "imageable_area_source.h"
#include "kx/com_ptr.h"
#include "msxml6.h"
#include "print_ticket_manager.h"

namespace kx {

// The areas already asked for in a job, by media size and orientation: the capabilities of a
// ticket cost far more than a page's other settings.
using ImageableAreaCache = std::map<std::u16string, ImageableAreaSettings>;

class DeviceImageableArea final : public ImageableAreaSource {
 public:
  // ticket gives the ticket when it is first needed: an area already known needs none.
  using TicketSource = std::function<IXMLDOMDocument2*()>;

  DeviceImageableArea(PrintTicketManager& manager, TicketSource ticket, ImageableAreaCache& cache)
      : manager_(manager), source_(std::move(ticket)), cache_(cache) {}
  DeviceImageableArea(PrintTicketManager& manager, IXMLDOMDocument2* ticket,
                      ImageableAreaCache& cache)
      : DeviceImageableArea(
            manager, [ticket] { return ticket; }, cache) {}

  // The area for the ticket as it is; media is what the ticket says.
  HRESULT ReadCurrent(const MediaSizeSettings& media, ImageableAreaSettings* area);
  HRESULT ImageableAreaOf(const MediaSizeSettings& media, ImageableAreaSettings* area) override;
  void RestoreMedia(const MediaSizeSettings& media) override;

 private:
  HRESULT AskDevice(ImageableAreaSettings* area);
  HRESULT WriteMedia(const MediaSizeSettings& media);
  IXMLDOMDocument2* Ticket();

  PrintTicketManager& manager_;
  TicketSource source_;
  IXMLDOMDocument2* ticket_ = nullptr;
  bool asked_ = false;
  ImageableAreaCache& cache_;
  ComPtr<IXMLDOMDocument2> written_;  // the copy with a media size written into it
};

// The whole sheet as printable: the fallback when the device cannot say.
ImageableAreaSettings WholeSheet(const MediaSizeSettings& media);

}  // namespace kx
