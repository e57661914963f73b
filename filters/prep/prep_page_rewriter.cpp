/*
 * Rewrites a FixedPage as its SAX events arrive. Each event builds its text in one reused buffer
 * and emits it only when the build succeeds. At the FixedPage start tag, the page's size and boxes
 * are read and handed to the scaler, the scaler's opening canvas is written, and both overlays are
 * drawn, with the watermark's behind copy written straight away. At the FixedPage end tag, the
 * resources canvas is closed, the front fragments of watermark and header/footer are written, and
 * then the scaler's closing tags follow.
 */
#include "prep_page_rewriter.h"

#include <optional>

#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"
#include "page_element.h"

namespace kx {
namespace {

constexpr std::u16string_view kCanvasResources = u"Canvas.Resources";

// A box the page did not give, or gave as all zeros, is the whole page.
PageBox BoxOrPage(const std::optional<PageBox>& box, float width, float height) {
  // Zero is tested on all four values at once, so a box with only some zeros is kept. For example,
  // an all-zero ContentBox on an 816 by 1056 page becomes {0, 0, 816, 1056}.
  if (!box || (box->x == 0 && box->y == 0 && box->width == 0 && box->height == 0))
    return {0, 0, width, height};
  return *box;
}

HRESULT AppendMarkup(TextBuffer& out, Overlay* overlay, BOOL behind) {
  UniqueBstr markup;
  const HRESULT hr = overlay->GetMarkup(markup.ResetAndGetAddressOf(), behind);
  // A null markup returned with success appends nothing.
  if (SUCCEEDED(hr) && markup.Get()) out.Append(markup.Get());
  return hr;
}

}  // namespace

PrepPageRewriter::PrepPageRewriter(IPrintWriteStream* stream, Overlay* watermark,
                                   Overlay* headerFooter, PageScaler* scaler,
                                   const float imageableArea[4])
    : PageMarkupRewriter(stream),
      watermark_(watermark),
      headerFooter_(headerFooter),
      scaler_(scaler) {
  // A null imageableArea gives all zeros, and the overlays receive those zeros as the area.
  for (int i = 0; i < 4; ++i) imageableArea_[i] = imageableArea ? imageableArea[i] : 0;
}

template <class Build>
HRESULT PrepPageRewriter::EmitEvent(Build build) {
  return HResultBoundary([&] {
    // Clearing first drops any text that a failed earlier event left in the shared buffer, so that
    // text is never emitted.
    event_.Clear();
    const HRESULT hr = build(event_);
    return FAILED(hr) ? hr : Emit(event_);
  });
}

HRESULT PrepPageRewriter::startDocument() {
  return EmitEvent([](TextBuffer& out) {
    out.Append(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return S_OK;
  });
}

HRESULT PrepPageRewriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                       int qNameLength, ISAXAttributes* attributes) {
  return EmitEvent([&](TextBuffer& out) {
    std::u16string_view name = NameOf(qName, qNameLength);
    if (name == kFixedPageResources) {
      // The pending FixedPage start tag is closed before a Canvas opens, and the resources are
      // renamed Canvas.Resources. That Canvas then holds the rest of the page's content until
      // EndPage closes it.
      rules_.CloseStartTag(out);
      out.Append(u"<Canvas>");
      name = kCanvasResources;
      resourcesCanvasOpen_ = true;
    }
    // The start tag is left open so that StartPage or the copy rules can add attributes before it
    // is closed.
    rules_.OpenStartTag(out, name);
    if (name == kFixedPage) return StartPage(out, attributes);
    ElementCopyRules::AppendAttributes(out, attributes);
    return S_OK;
  });
}

HRESULT PrepPageRewriter::StartPage(TextBuffer& out, ISAXAttributes* attributes) {
  PageSize size;
  std::optional<PageBox> bleedBox;
  std::optional<PageBox> contentBox;
  // Width and Height are read into size before they are replaced, so the scaler and the overlays
  // get the page's own size while the written attributes carry the scaled paper size. ContentBox
  // and BleedBox are read but not copied.
  ElementCopyRules::ForEachAttribute(
      attributes, [&](std::u16string_view name, std::u16string_view value) {
        size.Read(name, value);
        if (name == u"ContentBox") {
          contentBox = ReadPageBox(value);
        } else if (name == u"BleedBox") {
          bleedBox = ReadPageBox(value);
        } else if (scaler_ && (name == u"Width" || name == u"Height")) {
          // The size of the paper the page is scaled onto.
          out.Append(u' ');
          out.Append(name);
          out.Append(u"=\"");
          name == u"Width" ? scaler_->AppendPageWidth(out) : scaler_->AppendPageHeight(out);
          out.Append(u'"');
        } else {
          ElementCopyRules::AppendAttribute(out, name, value);
        }
      });
  const float width = size.width;
  const float height = size.height;
  // Closed before the canvas and the behind markup, which are written as children of FixedPage.
  rules_.CloseStartTag(out);
  if (scaler_) {
    scaler_->SetPage(width, height, BoxOrPage(bleedBox, width, height),
                     BoxOrPage(contentBox, width, height));
    scaler_->AppendOpening(out);
  }
  const float pageSize[2] = {width, height};
  if (watermark_) {
    HRESULT hr = watermark_->Draw(pageSize, imageableArea_);
    // The behind copy follows the opening of the scaling canvas and comes ahead of the page
    // content, so it lies under that content. A failed Draw stops the page.
    if (SUCCEEDED(hr) && watermark_->DrawsBehind()) hr = AppendMarkup(out, watermark_, TRUE);
    if (FAILED(hr)) return hr;
  }
  // The header/footer is only drawn here; its markup is written in EndPage.
  return headerFooter_ ? headerFooter_->Draw(pageSize, imageableArea_) : S_OK;
}

HRESULT PrepPageRewriter::EndPage(TextBuffer& out) {
  rules_.CloseStartTag(out);
  if (resourcesCanvasOpen_) out.Append(u"</Canvas>");
  // Front fragments come after the content and the closing of the resources canvas but inside the
  // scaling canvas, so they land on top and are scaled with the page.
  if (watermark_ && watermark_->DrawsInFront()) AppendMarkup(out, watermark_, FALSE);
  if (headerFooter_) AppendMarkup(out, headerFooter_, FALSE);
  if (scaler_) scaler_->AppendClosing(out);
  out.Append(u"</FixedPage>\n");
  return S_OK;
}

HRESULT PrepPageRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                     int qNameLength) {
  return EmitEvent([&](TextBuffer& out) {
    std::u16string_view name = NameOf(qName, qNameLength);
    // Renamed as in startElement so that the end tag matches the Canvas.Resources that was opened.
    if (name == kFixedPageResources) name = kCanvasResources;
    if (name == kFixedPage) return EndPage(out);
    rules_.EndElement(out, name);
    return S_OK;
  });
}

}  // namespace kx
