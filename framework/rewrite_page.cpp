/*
 * Feeds a fixed page's markup through an MSXML 6 SAX reader into a content handler, and builds an
 * in-place rewrite on top of that. RewritePageInPlace opens the page's write stream before any
 * reading, has make build the rewriter on it, then RewritePage wraps the page's read stream in a
 * SequentialReadAdapter so ParseMarkup can pass it to the reader.
 */
#include "rewrite_page.h"

#include "kx/hresult_error.h"
#include "objbase.h"
#include "sequential_read_adapter.h"

namespace kx {

HRESULT ParseMarkup(IUnknown* source, ISAXContentHandler* handler) {
  if (!source || !handler) return E_POINTER;
  return HResultBoundary([&] {
    ComPtr<ISAXXMLReader> reader;
    HRESULT hr = CoCreateInstance(CLSID_SAXXMLReader60, nullptr, CLSCTX_ALL, IID_ISAXXMLReader,
                                  reader.ReleaseAndGetVoidAddressOf());
    if (SUCCEEDED(hr)) hr = reader->putContentHandler(handler);
    if (FAILED(hr)) return hr;
    VARIANT input;
    VariantInit(&input);
    input.vt = VT_UNKNOWN;
    // The VARIANT borrows source without AddRef and is never cleared, so source must stay alive
    // until parse returns.
    input.punkVal = source;
    return reader->parse(input);
  });
}

HRESULT RewritePage(IFixedPage* page, ISAXContentHandler* rewriter) {
  if (!page || !rewriter) return E_POINTER;
  return HResultBoundary([&] {
    ComPtr<IPrintReadStream> stream;
    const HRESULT hr = page->GetStream(stream.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    auto adapter = MakeComObject<SequentialReadAdapter>(stream.Get());
    return ParseMarkup(adapter.Get(), rewriter);
  });
}

HRESULT RewritePageInPlace(
    IFixedPage* page, const std::function<ComPtr<PageMarkupRewriter>(IPrintWriteStream*)>& make) {
  if (!page) return E_POINTER;
  ComPtr<IPrintWriteStream> stream;
  HRESULT hr = page->GetWriteStream(stream.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!stream) return E_FAIL;
  hr = HResultBoundary([&] {
    const ComPtr<PageMarkupRewriter> rewriter = make(stream.Get());
    if (!rewriter) return E_OUTOFMEMORY;
    const HRESULT parsed = RewritePage(page, rewriter.Get());
    // Finish runs even after a failed parse; the parse's failure then wins over Finish's result.
    const HRESULT finished = rewriter->Finish();
    return FAILED(parsed) ? parsed : finished;
  });
  // Close sits outside the boundary, so it runs even when make or the rewriter throws.
  stream->Close();
  return hr;
}

}  // namespace kx
