/*
 * Builds a blank pad page as a new part by streaming a model page's markup through a
 * PadPageWriter, and hands it out only if a FixedPage element was written.
 */
#include "pad_page.h"

#include "kx/hresult_error.h"
#include "new_page_part.h"
#include "pad_page_writer.h"
#include "rewrite_page.h"

namespace kx {
namespace {

constexpr HRESULT kNoPageElement = MakeHResult(0x8007000D);  // ERROR_INVALID_DATA

}  // namespace

HRESULT CreatePadPage(IXpsDocumentConsumer* writer, IFixedPage* model, PadPageNames& names,
                      ComPtr<IFixedPage>* page) {
  if (!page) return E_POINTER;
  // Cleared before the other checks, so every failure leaves the caller an empty page.
  page->Reset();
  if (!writer) return E_PENDING;
  if (!model) return E_POINTER;
  return HResultBoundary([&] {
    ComPtr<IFixedPage> created;
    ComPtr<IPrintWriteStream> stream;
    HRESULT hr = NewPagePart(writer, names.Next(), &created, &stream);
    if (FAILED(hr)) return hr;
    bool wrotePage = false;
    {
      auto pad = MakeComObject<PadPageWriter>(stream.Get());
      hr = RewritePage(model, pad.Get());
      if (SUCCEEDED(hr)) hr = pad->Finish();
      wrotePage = pad->WrotePage();
    }
    // Closed whether or not the rewrite succeeded, once the part exists.
    stream->Close();
    if (SUCCEEDED(hr) && !wrotePage) hr = kNoPageElement;
    if (SUCCEEDED(hr)) *page = std::move(created);
    return hr;
  });
}

}  // namespace kx
