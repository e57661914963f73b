/*
 * Rewrites a page's markup as a fragment that can sit inside another page: the FixedPage root
 * becomes a Canvas carrying the placement's transform and clip, FixedPage.Resources becomes
 * Canvas.Resources, and every other element is copied with its attributes passed through rebaser_.
 * Each SAX callback builds its text through EmitBuilt; startElement and endElement map names the
 * same way, so the tags pair up.
 */
#include "canvas_fragment_rewriter.h"

#include <utility>
#include <vector>

#include "format_clip_rectangle.h"
#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"
#include "page_element.h"

namespace kx {
namespace {

constexpr std::u16string_view kCanvasResources = u"Canvas.Resources";

std::u16string_view CanvasName(std::u16string_view name) {
  return name == kFixedPageResources ? kCanvasResources : name;
}

// The clip from the placement's corners, or else the whole page.
UniqueBstr ClipPath(CanvasPlacement& placement, const PageSize& size) {
  Gdiplus::PointF first{};
  Gdiplus::PointF second{};
  UniqueBstr clip;
  // The placement's corners give a clip rectangle; if either step fails, the clip is the page
  // outline from the root's own size, e.g. 816 by 1056 gives M 0,0 L 816.00,0 L 816.00,1056.00 L
  // 0,1056.00 Z.
  if (SUCCEEDED(placement.GetClipCorners(&first, &second)) &&
      SUCCEEDED(FormatClipRectangle(first, second, clip.ResetAndGetAddressOf())))
    return clip;
  TextBuffer fallback;
  fallback.Format(u"M 0,0 L %.2f,0 L %.2f,%.2f L 0,%.2f Z", size.width, size.width, size.height,
                  size.height);
  ThrowOnFailure(fallback.CopyTo(clip.ResetAndGetAddressOf()));
  return clip;
}

}  // namespace

HRESULT CanvasFragmentRewriter::WritePageCanvas(TextBuffer& out, ISAXAttributes* attributes) {
  PageSize size;
  std::vector<std::pair<std::u16string_view, std::u16string_view>> declarations;
  // One pass over the root's attributes feeds the page size and keeps the namespace declarations,
  // which move to the Canvas so prefixed names inside stay bound; all other root attributes are
  // dropped.
  ElementCopyRules::ForEachAttribute(attributes,
                                     [&](std::u16string_view name, std::u16string_view value) {
                                       size.Read(name, value);
                                       if (name.starts_with(u"xmlns:"))
                                         declarations.emplace_back(name, value);
                                     });
  UniqueBstr transform;
  const HRESULT hr = FormatMatrix(&placement_, transform.ResetAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const UniqueBstr clip = ClipPath(placement_, size);
  TextBuffer canvas;
  canvas.Format(u"<Canvas RenderTransform=\"%s\" Clip=\"%s\"", transform.Get(), clip.Get());
  out.Append(canvas.View());
  for (const auto& [name, value] : declarations)
    ElementCopyRules::AppendAttribute(out, name, value);
  out.Append(u'>');
  return S_OK;
}

HRESULT CanvasFragmentRewriter::startElement(const WCHAR*, int, const WCHAR*, int,
                                             const WCHAR* qName, int qNameLength,
                                             ISAXAttributes* attributes) {
  return EmitBuilt([&](TextBuffer& out) {
    const std::u16string_view written = NameOf(qName, qNameLength);
    const std::u16string_view name = CanvasName(written);
    if (written == kFixedPage) {
      rules_.BeginElement(out, name);
      return WritePageCanvas(out, attributes);
    }
    rules_.OpenStartTag(out, name);
    rebaser_.AppendAttributes(out, name, attributes);
    return S_OK;
  });
}

HRESULT CanvasFragmentRewriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                           int qNameLength) {
  return EmitBuilt([&](TextBuffer& out) {
    const std::u16string_view written = NameOf(qName, qNameLength);
    // The root's end tag is written literally, matching the Canvas opened in WritePageCanvas.
    if (written == kFixedPage) {
      out.Append(u"</Canvas>");
    } else {
      rules_.EndElement(out, CanvasName(written));
    }
    return S_OK;
  });
}

}  // namespace kx
