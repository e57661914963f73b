#include "imageable_area_memo.h"

#include "kx/hresult_error.h"

namespace kx {

HRESULT ImageableAreaMemo::Lookup(PrintTicketManager& manager, std::u16string_view privateNamespace,
                                  IXMLDOMDocument2* ticket, ImageableAreaSettings* area) {
  if (!ticket || !area) return E_POINTER;
  return HResultBoundary([&] {
    MediaSizeSettings media;
    HRESULT hr = ReadMediaSize(
        PrintTicketDocument(TicketRoot::PrintTicket, privateNamespace, ticket), &media);
    if (FAILED(hr)) return hr;
    Key key{media.mediaName, media.privateName, media.width, media.height, media.orientation};
    if (const auto known = areas_.find(key); known != areas_.end()) {
      *area = known->second;
      return S_OK;
    }
    ComPtr<IXMLDOMDocument2> capabilities;
    hr = manager.GetCapabilities(ticket, &capabilities);
    if (FAILED(hr)) return hr;
    hr = ReadImageableArea(
        PrintTicketDocument(TicketRoot::PrintCapabilities, privateNamespace, capabilities.Get()),
        area);
    if (SUCCEEDED(hr)) areas_.emplace(std::move(key), *area);
    return hr;
  });
}

}  // namespace kx
