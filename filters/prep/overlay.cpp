/*
 * Holds the behaviour every overlay shares. The constructor makes the MSXML 6 DOM document that
 * subclasses build their fragments in. AttachResource puts the overlay's resource part on a page
 * through the job-wide cache and records the part's name in ResourceUri. GetMarkup serialises the
 * front or behind fragment that Draw made, and DrawsBehind decides from the params whether a
 * behind copy is drawn.
 */
#include "overlay.h"

#include "cxd_exception.h"
#include "kx/hresult_error.h"
#include "objbase.h"

namespace kx {

Overlay::Overlay(const OverlayParams& params, std::unique_ptr<OverlayResource> resource)
    : params_(params), resource_(std::move(resource)) {
  // ThrowOnFailure turns a failed creation into an exception, so construction does not complete
  // without a document_.
  ThrowOnFailure(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                                  document_.ReleaseAndGetVoidAddressOf()));
}

Overlay::~Overlay() = default;

HRESULT Overlay::AttachResource(IXpsDocumentConsumer* writer, IFixedPage* page,
                                ResourcePartCache& cache) {
  if (!writer || !page || !resource_) return E_POINTER;
  // Cleared first so that any failure below leaves ResourceUri empty rather than holding the
  // previous page's name.
  resourceUri_.clear();
  return HResultBoundary([&] {
    std::u16string key;
    std::u16string uri;
    HRESULT hr = resource_->GetResourceKey(&key);
    if (SUCCEEDED(hr)) hr = resource_->GetPartUri(&uri);
    if (FAILED(hr)) return hr;
    const ResourcePartCache::Entry* entry = cache.Lookup(key);
    // A key already in the cache reuses its part. Otherwise the part is created, written and
    // inserted once, so later pages with the same key only link it.
    if (!entry) {
      ComPtr<IUnknown> part;
      ComPtr<IPrintWriteStream> stream;
      hr = writer->GetNewEmptyPart(uri.c_str(), resource_->PartInterface(),
                                   part.ReleaseAndGetVoidAddressOf(),
                                   stream.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      hr = resource_->WritePart(part.Get(), stream.Get());
      // Closed whether or not WritePart succeeded, since the resource leaves closing to the
      // caller.
      stream->Close();
      ComPtr<IPartBase> base;
      // The cache keeps the part as IPartBase, the form SetPagePart takes.
      if (SUCCEEDED(hr)) hr = part.As(base);
      if (FAILED(hr)) return hr;
      entry = &cache.Insert(key, {uri, std::move(base)});
    }
    hr = page->SetPagePart(entry->part.Get());
    if (FAILED(hr)) return hr;
    // The first name made for a key serves the whole job.
    if (entry->uri.empty()) return E_FAIL;
    resourceUri_ = entry->uri;
    return S_OK;
  });
}

HRESULT Overlay::GetMarkup(BSTR* text, BOOL behind) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (!front_) return E_PENDING;
  IXMLDOMElement* fragment = behind ? behind_.Get() : front_.Get();
  if (!fragment) return E_PENDING;
  return fragment->get_xml(text);
}

BOOL Overlay::DrawsBehind() {
  int kind = kDrawsNothing;
  return SUCCEEDED(GetOverlayKind(&params_, &kind)) && kind == kDrawsText &&
         params_.watermark.outlineText == 1 && params_.watermark.transparent == 1;
}

}  // namespace kx
