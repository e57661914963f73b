/*
 * Writes a fixed page that holds only a page header and page end of the given size, under the name
 * names.Empty() returns. The page is handed out only when its text was written, and the stream is
 * closed on both paths.
 */
#include "empty_page.h"

#include "kx/hresult_error.h"
#include "new_page_part.h"
#include "sheet_markup.h"
#include "write_chunked.h"

namespace kx {

HRESULT WriteEmptyPage(IXpsDocumentConsumer* writer, float width, float height,
                       SheetPartNames& names, ComPtr<IFixedPage>* page) {
  if (!writer || !page) return E_POINTER;
  return HResultBoundary([&] {
    ComPtr<IFixedPage> created;
    ComPtr<IPrintWriteStream> stream;
    HRESULT hr = NewPagePart(writer, names.Empty(), &created, &stream);
    if (FAILED(hr)) return hr;
    TextBuffer text;
    AppendPageHeader(text, width, height);
    text.Append(kPageEnd);
    hr = WriteTextAsUtf8(&text, stream.Get());
    stream->Close();
    if (SUCCEEDED(hr)) *page = std::move(created);
    return hr;
  });
}

}  // namespace kx
