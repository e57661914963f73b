/*
 * Copies a page back out unchanged, behind an XML declaration, except that a Canvas is placed
 * inside FixedPage to carry the placement's RenderTransform and a clip the size of the page. Each
 * handler builds its text through EmitBuilt. canvasOpen_ pairs the Canvas opened at the FixedPage
 * start with the "</Canvas>" written before FixedPage's own end tag.
 */
#include "in_place_page_rewriter.h"

#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"
#include "page_element.h"

namespace kx {

HRESULT InPlacePageRewriter::startDocument() {
  return EmitBuilt([](TextBuffer& out) {
    out.Append(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return S_OK;
  });
}

HRESULT InPlacePageRewriter::OpenPageCanvas(TextBuffer& out, ISAXAttributes* attributes) {
  PageSize size;
  ElementCopyRules::ForEachAttribute(
      attributes,
      [&](std::u16string_view name, std::u16string_view value) { size.Read(name, value); });
  UniqueBstr transform;
  const HRESULT hr = FormatMatrix(&placement_, transform.ResetAndGetAddressOf());
  // Set from the result so that a failed matrix leaves no "</Canvas>" to close.
  canvasOpen_ = SUCCEEDED(hr);
  if (FAILED(hr)) return hr;
  // Closes FixedPage's start tag with ">"; since nothing is pending afterwards, FixedPage always
  // ends as "</FixedPage>", never "/>".
  rules_.CloseStartTag(out);
  TextBuffer canvas;
  // The clip is the page rectangle to two decimals: Width 816 and Height 1056 give "M 0,0 L
  // 816.00,0 L 816.00,1056.00 L 0, 1056.00 Z".
  canvas.Format(u"<Canvas RenderTransform=\"%s\" Clip=\"M 0,0 L %.2f,0 L %.2f,%.2f L 0, %.2f Z\">",
                transform.Get(), size.width, size.width, size.height, size.height);
  out.Append(canvas.View());
  return S_OK;
}

HRESULT InPlacePageRewriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                          int qNameLength, ISAXAttributes* attributes) {
  return EmitBuilt([&](TextBuffer& out) {
    const std::u16string_view name = NameOf(qName, qNameLength);
    rules_.OpenStartTag(out, name);
    ElementCopyRules::AppendAttributes(out, attributes);
    return name == kFixedPage ? OpenPageCanvas(out, attributes) : S_OK;
  });
}

HRESULT InPlacePageRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                        int qNameLength) {
  return EmitBuilt([&](TextBuffer& out) {
    const std::u16string_view name = NameOf(qName, qNameLength);
    if (name == kFixedPage && canvasOpen_) {
      out.Append(u"</Canvas>");
      canvasOpen_ = false;
    }
    rules_.EndElement(out, name);
    return S_OK;
  });
}

}  // namespace kx
