// HeaderFooterOverlay: one line of text at the top or bottom of the imageable area, left,
// centred on the page or right, on an optional background box, underlined or struck out as
// asked; one Glyphs per character position, placed by the measured advances.
#pragma once

#include <memory>

#include "font_resource.h"
#include "overlay.h"

namespace kx {

class HeaderFooterOverlay final : public Overlay {
 public:
  // Composes and measures the line with its font; throws CXDException.
  explicit HeaderFooterOverlay(const OverlayParams& params)
      : HeaderFooterOverlay(params, std::make_unique<FontResource>(params)) {}

  HRESULT Draw(const float pageSize[2], const float imageableArea[4]) override;
  // The markup as drawn, or as drawn on an earlier page of the job with the same line.
  HRESULT GetMarkup(BSTR* text, BOOL behind) override;

 private:
  HeaderFooterOverlay(const OverlayParams& params, std::unique_ptr<FontResource> font)
      : Overlay(params, nullptr), font_(*font) {
    resource_ = std::move(font);
  }
  HRESULT AppendRectangle(IXMLDOMElement* canvas, float left, float top, float right, float bottom,
                          const std::u16string& fill, bool boxOrder);
  // One Glyphs per character position, the pen starting at left.
  HRESULT AppendGlyphs(IXMLDOMElement* canvas, const std::u16string& text, float left,
                       float baseline);

  // Everything the markup is drawn from.
  std::u16string MarkupKey(const float pageSize[2], const float imageableArea[4]) const;
  HRESULT DrawFragment(const float pageSize[2], const float imageableArea[4]);

  FontResource& font_;
  std::u16string remembered_;  // the markup of an earlier page; empty when drawn here
};

}  // namespace kx
