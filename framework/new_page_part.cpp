/*
 * Asks the writer for an empty fixed page part and its write stream, and moves both into the
 * caller's pointers only when the call succeeds with both present.
 */
#include "new_page_part.h"

namespace kx {

HRESULT NewPagePart(IXpsDocumentConsumer* writer, const std::u16string& name,
                    ComPtr<IFixedPage>* page, ComPtr<IPrintWriteStream>* stream) {
  if (!writer || !page || !stream) return E_POINTER;
  ComPtr<IFixedPage> created;
  ComPtr<IPrintWriteStream> createdStream;
  const HRESULT hr =
      writer->GetNewEmptyPart(name.c_str(), IID_IFixedPage, created.ReleaseAndGetVoidAddressOf(),
                              createdStream.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A success that yields no page or no stream counts as failure, and the caller's pointers are
  // left as they were.
  if (!created || !createdStream) return E_FAIL;
  *page = std::move(created);
  *stream = std::move(createdStream);
  return S_OK;
}

}  // namespace kx
