/*
 * Reads one page's watermark, header/footer, job identity and imageable area from a print ticket
 * into overlays, builds a scaling plan while rewriting the ticket's scaling request, and attaches
 * the overlays' resource parts to a page. ReadPageSettings fills watermark_, headerFooter_ and
 * imageableArea_. PrepareScaling fills scaler_. AttachOverlayResources works on whichever overlays
 * ReadPageSettings left, and the header's accessors hand all of these out. The ticket manager, the
 * imageable-area memo and the overlay cache belong to the job and are held by reference or
 * pointer.
 */
#include "prep_settings.h"

#include "job_info_settings.h"
#include "job_time.h"
#include "kx/hresult_error.h"
#include "kx/scoped_variant.h"
#include "overlay_factory.h"
#include "print_schema.h"
#include "read_page_header_footer.h"
#include "read_page_watermark.h"

namespace kx {
namespace {

// Microns to page units the way the overlays place themselves.
float OverlayUnits(int microns) { return static_cast<float>(microns) * 96.0f / 25.4f / 1000.0f; }

// Gives the pointer only when the variant holds exactly VT_BYREF; a null bag, a failed lookup or
// any other variant type yields nullptr.
HANDLE ReadHandle(IPrintPipelinePropertyBag* bag, const WCHAR* name) {
  ScopedVariant value;
  if (!bag || FAILED(bag->GetProperty(name, value.Out())) || value.Get().vt != VT_BYREF)
    return nullptr;
  return value.Get().byref;
}

}  // namespace

// Each value is set only when it is present. For VT_I4 the same 32 bits are read through ulVal, so
// a negative id becomes a large unsigned one.
void PrepSettings::ReadJobIdentity(OverlayParams* params, std::optional<ULONG>* jobId) {
  params->printerHandle = ReadHandle(propertyBag_.Get(), u"PrinterHandle");
  params->userToken = ReadHandle(propertyBag_.Get(), u"UserSecurityToken");
  ScopedVariant id;
  if (propertyBag_ && SUCCEEDED(propertyBag_->GetProperty(u"PrintJobId", id.Out())) &&
      (id.Get().vt == VT_UI4 || id.Get().vt == VT_I4))
    *jobId = id.Get().ulVal;
}

HRESULT PrepSettings::ReadImageableArea(IXMLDOMDocument2* ticket, const MediaSizeSettings& media,
                                        ImageableAreaSettings* area) {
  return imageableAreas_.Lookup(ticketManager_, privateNamespace_, ticket, media, area);
}

HRESULT PrepSettings::ReadPageSettings(IXMLDOMDocument2* ticket, UINT pageNumber) {
  if (!ticket) return E_POINTER;
  // Any step that returns kElementNotFound ends the lambda early and is reported as S_OK below;
  // this includes a header/footer that draws no text. A watermark overlay made before that point
  // is kept.
  const HRESULT hr = HResultBoundary([&] {
    const PrintTicketDocument document(TicketRoot::PrintTicket, privateNamespace_, ticket);
    OverlayParams watermark;
    watermark.kind = kWatermarkOverlay;
    watermark.jobCache = overlayCache_;
    HRESULT result = ReadPageWatermark(document, &watermark.watermark);
    if (FAILED(result)) return result;
    watermark.chosenItem = ChooseWatermarkItem(watermark.watermark, pageNumber);
    int kind = kDrawsNothing;
    result = GetOverlayKind(&watermark, &kind);
    // A failed kind lookup only skips the watermark; it does not stop the header/footer read.
    if (SUCCEEDED(result) && kind != kDrawsNothing) watermark_ = CreateOverlay(watermark, kind);

    OverlayParams headerFooter;
    headerFooter.kind = kHeaderFooterOverlay;
    result = ReadPageHeaderFooter(document, &headerFooter.headerFooter);
    if (SUCCEEDED(result)) result = ReadPageScaling(document, &headerFooter.scaling);
    if (SUCCEEDED(result)) result = ReadJobInfo(document, &headerFooter.jobInfo);
    if (FAILED(result)) return result;

    std::optional<ULONG> jobId;
    ReadJobIdentity(&headerFooter, &jobId);
    // Needs the printer handle that ReadJobIdentity has just set, so the two calls must keep this
    // order.
    headerFooter.jobTime = ReadJobTime(headerFooter.printerHandle, jobId);
    headerFooter.propertyBag = propertyBag_;
    headerFooter.jobCache = overlayCache_;

    MediaSizeSettings media;
    result = ReadMediaSize(document, &media);
    ImageableAreaSettings area{};
    if (SUCCEEDED(result)) result = ReadImageableArea(ticket, media, &area);
    if (FAILED(result)) return result;
    // Converts microns to page units at 96 per inch: an origin of 25400 microns (one inch) becomes
    // 96.0.
    imageableArea_[0] = OverlayUnits(area.originWidth);
    imageableArea_[1] = OverlayUnits(area.originHeight);
    imageableArea_[2] = OverlayUnits(area.extentWidth);
    imageableArea_[3] = OverlayUnits(area.extentHeight);

    result = GetOverlayKind(&headerFooter, &kind);
    if (FAILED(result)) return result;
    if (kind != kDrawsText) return kElementNotFound;
    headerFooter_ = CreateOverlay(headerFooter, kind);
    return S_OK;
  });
  return hr == kElementNotFound ? S_OK : hr;
}

// Returns early, with changed still FALSE, if the request, the media or the imageable area cannot
// be read. Past that point the neutral request is written and changed is set to TRUE, even when
// writing the target paper or rereading the area failed; in that case no scaler is made and the
// failure is returned.
HRESULT PrepSettings::PrepareScaling(IXMLDOMDocument2* ticket, BOOL* changed) {
  if (!ticket || !changed) return E_POINTER;
  *changed = FALSE;
  return HResultBoundary([&] {
    const PrintTicketDocument scalingTicket(TicketRoot::PrintTicket, privateNamespace_, ticket);
    const PrintTicketDocument mediaTicket(TicketRoot::PrintTicket, privateNamespace_, ticket);
    ScalingSettings request;
    MediaSizeSettings current;
    HRESULT hr = ReadPageScaling(scalingTicket, &request);
    if (SUCCEEDED(hr)) hr = ReadMediaSize(mediaTicket, &current);
    ImageableAreaSettings before{};
    if (SUCCEEDED(hr)) hr = ReadImageableArea(ticket, current, &before);
    if (FAILED(hr)) return hr;

    if (request.option == kFitToPaper) {
      // The target paper is fed as the current one, and what the application left as margins
      // becomes the document's margins on it.
      MediaSizeSettings& target = request.targetMedia;
      target.orientation = current.orientation;
      target.thicknessType = current.thicknessType;
      target.useFixedMargin = current.useFixedMargin;
      for (int i = 0; i < 4; ++i) target.docMargins[i] = current.outMargins[i];
      hr = WriteMediaSize(mediaTicket, target);
    }
    // For options other than FitToPaper the area is not reread, so before and after stay equal.
    ImageableAreaSettings after = before;
    // The ticket's media is now the target paper as written.
    if (SUCCEEDED(hr) && request.option == kFitToPaper)
      hr = ReadImageableArea(ticket, request.targetMedia, &after);
    if (SUCCEEDED(hr)) scaler_ = std::make_unique<PageScaler>(request, current, before, after);

    // The filters after this one see no request left, whatever came of it.
    WritePageScaling(scalingTicket, ScalingSettings());
    *changed = TRUE;
    return hr;
  });
}

// Always returns S_OK. An overlay whose AttachResource fails is reset, so Watermark() or
// HeaderFooter() then returns null and HasWork may become false.
HRESULT PrepSettings::AttachOverlayResources(IXpsDocumentConsumer* writer, IFixedPage* page,
                                             ResourcePartCache& cache) {
  if (!writer || !page) return E_POINTER;
  for (std::unique_ptr<Overlay>* overlay : {&watermark_, &headerFooter_}) {
    if (*overlay && FAILED((*overlay)->AttachResource(writer, page, cache))) overlay->reset();
  }
  return S_OK;
}

}  // namespace kx
