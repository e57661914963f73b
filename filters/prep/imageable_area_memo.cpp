/*
 * Caches each media size's imageable area for the job: it asks the print ticket manager for
 * capabilities only on a miss, then reads the area from them.
 */
#include "imageable_area_memo.h"

#include "kx/hresult_error.h"

namespace kx {

HRESULT ImageableAreaMemo::Lookup(PrintTicketManager& manager, std::u16string_view privateNamespace,
                                  IXMLDOMDocument2* ticket, const MediaSizeSettings& media,
                                  ImageableAreaSettings* area) {
  if (!ticket || !area) return E_POINTER;
  return HResultBoundary([&] {
    // Tickets with the same media but different other settings share one entry.
    Key key{media.mediaName, media.privateName, media.width, media.height, media.orientation};
    if (const auto known = areas_.find(key); known != areas_.end()) {
      *area = known->second;
      return S_OK;
    }
    ComPtr<IXMLDOMDocument2> capabilities;
    // Capabilities are fetched for the ticket as passed, so the first ticket seen for a media size
    // decides the area stored for it.
    HRESULT hr = manager.GetCapabilities(ticket, &capabilities);
    if (FAILED(hr)) return hr;
    hr = ReadImageableArea(
        PrintTicketDocument(TicketRoot::PrintCapabilities, privateNamespace, capabilities.Get()),
        area);
    if (SUCCEEDED(hr)) areas_.emplace(std::move(key), *area);
    return hr;
  });
}

}  // namespace kx
