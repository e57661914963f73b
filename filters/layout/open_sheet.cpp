/*
 * Opens, draws into and closes a composed sheet. OpenNewSheet creates the sheet part and writes
 * its header, adding an outer canvas when the sheet transform is not the identity. DrawPage
 * rewrites a source page's markup into the sheet's stream and copies the parts it uses. CloseSheet
 * writes the border lines and the end that matches the opening, then closes the stream.
 */
#include "open_sheet.h"

#include "canvas_fragment_rewriter.h"
#include "copy_page_parts.h"
#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"
#include "rewrite_page.h"
#include "sheet_markup.h"
#include "write_chunked.h"

namespace kx {
namespace {

// The page's part name; empty when it has none, and then no reference is rebased.
std::u16string PartName(IFixedPage* page) {
  UniqueBstr uri;
  // A failed GetUri gives an empty name.
  if (FAILED(page->GetUri(uri.ResetAndGetAddressOf()))) return {};
  return std::u16string(uri.View());
}

}  // namespace

HRESULT OpenNewSheet(IXpsDocumentConsumer* writer, float width, float height,
                     const AffineMatrix& sheetTransform, SheetPartNames& names, OpenSheet* sheet) {
  if (!writer || !sheet) return E_POINTER;
  return HResultBoundary([&] {
    OpenSheet opened;
    const std::u16string name = names.Sheet();
    HRESULT hr = writer->GetNewEmptyPart(name.c_str(), IID_IFixedPage,
                                         opened.page.ReleaseAndGetVoidAddressOf(),
                                         opened.stream.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // A success that leaves the part not open counts as a failure.
    if (!opened.IsOpen()) return E_FAIL;
    TextBuffer text;
    AppendPageHeader(text, width, height);
    if (!sheetTransform.IsIdentity()) {
      AppendOuterCanvas(text, sheetTransform, width, height);
      opened.outerCanvas = true;
    }
    hr = WriteTextAsUtf8(&text, opened.stream.Get());
    // On a failed write the new stream is closed and *sheet is left as it was.
    if (FAILED(hr)) {
      opened.stream->Close();
      return hr;
    }
    *sheet = std::move(opened);
    return S_OK;
  });
}

HRESULT DrawPage(OpenSheet& sheet, IFixedPage* page, CanvasPlacement& placement) {
  if (!sheet.IsOpen() || !page) return E_POINTER;
  return HResultBoundary([&] {
    auto rewriter = MakeComObject<CanvasFragmentRewriter>(
        sheet.stream.Get(), placement,
        PartReferenceRebaser(PartName(page), PartName(sheet.page.Get())));
    HRESULT hr = RewritePage(page, rewriter.Get());
    // Finish runs even after a failed rewrite so the rewriter is always ended; an error from the
    // rewrite takes precedence over one from Finish.
    const HRESULT finished = rewriter->Finish();
    if (SUCCEEDED(hr)) hr = finished;
    return FAILED(hr) ? hr : CopyPageParts(page, sheet.page.Get());
  });
}

HRESULT CloseSheet(IXpsDocumentConsumer* writer, OpenSheet& sheet) {
  if (!writer) return E_POINTER;
  // A sheet without a stream counts as closed, so closing it twice returns S_OK.
  if (!sheet.stream) return S_OK;
  const HRESULT hr = HResultBoundary([&] {
    TextBuffer text;
    AppendBorderPath(text, sheet.borderLines);
    // The end must match what OpenNewSheet opened, and the outerCanvas flag chooses between the
    // two.
    text.Append(sheet.outerCanvas ? kOuterCanvasPageEnd : kPageEnd);
    return WriteTextAsUtf8(&text, sheet.stream.Get());
  });
  // The stream is closed and cleared even when the write failed, so the sheet reads as closed
  // afterwards.
  sheet.stream->Close();
  sheet.stream.Reset();
  return hr;
}

}  // namespace kx
