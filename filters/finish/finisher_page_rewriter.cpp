/*
 * Acts as a SAX handler that writes a page anew. Each event's markup is built in a scratch buffer
 * and emitted only if building succeeds. The root goes through StartPage, which rewrites the size
 * and boxes through PageTurn and opens the transform and clip canvases. Deeper elements are copied
 * as they come, with FixedPage.Resources renamed while a canvas is open. The root's end first
 * closes the canvases, innermost first, and draws the marks between them. depth_ counts the
 * elements that are open, and the two flags tell EndPage which canvases to close.
 */
#include "finisher_page_rewriter.h"

#include <optional>

#include "cut_out_marks.h"
#include "kx/hresult_error.h"
#include "page_element.h"
#include "page_turn.h"

namespace kx {
namespace {

constexpr std::u16string_view kCanvasResources = u"Canvas.Resources";

// What the FixedPage element says of its size and boxes.
struct PageAttributes {
  std::optional<float> width;
  std::optional<float> height;
  std::optional<PageBox> bleedBox;
  std::optional<PageBox> contentBox;

  // Takes the four attributes that are written anew; false for any other.
  bool Take(std::u16string_view name, std::u16string_view value) {
    // The four attributes are held back so they can be written turned; every other attribute is
    // copied in its own order.
    if (name == u"Width") {
      width = ReadPageLength(value);
    } else if (name == u"Height") {
      height = ReadPageLength(value);
    } else if (name == u"BleedBox") {
      bleedBox = ReadPageBox(value);
    } else if (name == u"ContentBox") {
      contentBox = ReadPageBox(value);
    } else {
      return false;
    }
    return true;
  }
};

void AppendBox(TextBuffer& out, const WCHAR* name, const std::optional<PageBox>& box,
               const PageTurn& turn) {
  // An absent box stays absent in the output.
  if (!box) return;
  const PageBox turned = turn.Turn(*box);
  TextBuffer text;
  text.Format(u" %s=\"%.2f,%.2f,%.2f,%.2f\"", name, turned.x, turned.y, turned.width,
              turned.height);
  out.Append(text.View());
}

}  // namespace

template <class Build>
HRESULT FinisherPageRewriter::EmitBuilt(Build build) {
  return HResultBoundary([&] {
    // out_ is reused for every event, so it is cleared before each build.
    out_.Clear();
    const HRESULT hr = build(out_);
    return FAILED(hr) ? hr : Emit(out_);
  });
}

std::u16string_view FinisherPageRewriter::InCanvas(std::u16string_view name) const {
  const bool inCanvas = transformCanvasOpen_ || clipCanvasOpen_;
  // The resources now sit under a Canvas, so their property element takes the Canvas name; other
  // names pass unchanged.
  return inCanvas && name == kFixedPageResources ? kCanvasResources : name;
}

HRESULT FinisherPageRewriter::startDocument() {
  return EmitBuilt([](TextBuffer& out) {
    out.Append(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return S_OK;
  });
}

HRESULT FinisherPageRewriter::StartPage(TextBuffer& out, std::u16string_view name,
                                        ISAXAttributes* attributes) {
  // Any other root fails before anything is emitted, since EmitBuilt drops out on failure.
  if (name != kFixedPage) return kInvalidPageSize;
  rules_.OpenStartTag(out, name);
  PageAttributes page;
  ElementCopyRules::ForEachAttribute(attributes,
                                     [&](std::u16string_view attribute, std::u16string_view value) {
                                       if (!page.Take(attribute, value))
                                         ElementCopyRules::AppendAttribute(out, attribute, value);
                                     });
  // A transform built on a missing or broken size would put the content anywhere.
  if (!page.width || !page.height) return kInvalidPageSize;

  const PageTurn turn(settings_.transverse, settings_.transformIndex, *page.width, *page.height);
  TextBuffer size;
  // When the page is turned the width and height are exchanged; for 100 by 200 the sheet side is
  // 200 by 100.
  size.Format(u" Width=\"%.2f\" Height=\"%.2f\"", turn.Width(), turn.Height());
  out.Append(size.View());
  AppendBox(out, u"BleedBox", page.bleedBox, turn);
  AppendBox(out, u"ContentBox", page.contentBox, turn);
  rules_.CloseStartTag(out);

  if (!turn.IsIdentity()) {
    out.Append(u"<Canvas RenderTransform=\"");
    turn.AppendRenderTransform(out);
    out.Append(u"\">");
    transformCanvasOpen_ = true;
  }
  // Marks need both the request and a printable area with extent. The clip canvas is nested inside
  // the transform canvas, so EndPage closes it first.
  if (settings_.cutOut && settings_.hasPrintableArea) {
    AppendClipCanvasStart(out, settings_.printableArea);
    clipCanvasOpen_ = true;
  }
  return S_OK;
}

void FinisherPageRewriter::EndPage(TextBuffer& out) {
  if (clipCanvasOpen_) {
    out.Append(u"</Canvas>");
    clipCanvasOpen_ = false;
    // The Path goes after the clip canvas closes, so the marks are not clipped; it still lies
    // inside the transform canvas when one is open.
    AppendCutOutPath(out, settings_.printableArea);
  }
  if (transformCanvasOpen_) {
    out.Append(u"</Canvas>");
    transformCanvasOpen_ = false;
  }
}

HRESULT FinisherPageRewriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                           int qNameLength, ISAXAttributes* attributes) {
  return EmitBuilt([&](TextBuffer& out) {
    const std::u16string_view name = NameOf(qName, qNameLength);
    HRESULT hr = S_OK;
    if (depth_ == 0) {
      hr = StartPage(out, name, attributes);
    } else {
      rules_.OpenStartTag(out, InCanvas(name));
      ElementCopyRules::AppendAttributes(out, attributes);
    }
    // A rejected root leaves depth_ at 0.
    if (SUCCEEDED(hr)) ++depth_;
    return hr;
  });
}

HRESULT FinisherPageRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                         int qNameLength) {
  return EmitBuilt([&](TextBuffer& out) {
    const std::u16string_view name = NameOf(qName, qNameLength);
    // Getting back to depth 0 marks the root's end, so the canvases close before the FixedPage end
    // tag is written.
    if (--depth_ == 0) EndPage(out);
    rules_.EndElement(out, InCanvas(name));
    return S_OK;
  });
}

}  // namespace kx
