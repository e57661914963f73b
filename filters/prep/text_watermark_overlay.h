// TextWatermarkOverlay: the watermark text turned by its angle about its own centre, which sits
// at the item's position on the page; plain, or hollow letters drawn as eight coloured copies
// around a white one. Outlined transparent text is drawn opaque behind the page and half
// transparent in front of it.
#pragma once

#include <memory>

#include "font_resource.h"
#include "overlay.h"

namespace kx {

// The centre of a watermark on a page of that size: positions are percent of half the page
// from its centre, x to the right and y upwards.
void WatermarkCentre(const WatermarkItem& item, const float pageSize[2], float centre[2]);

// "0.50" when the watermark is transparent and (a picture or plain text), else "1.00".
std::u16string WatermarkOpacity(const OverlayParams& params, int kind);

class TextWatermarkOverlay final : public Overlay {
 public:
  // Measures the text with its font; throws CXDException.
  explicit TextWatermarkOverlay(const OverlayParams& params)
      : TextWatermarkOverlay(params, std::make_unique<FontResource>(params)) {}

  HRESULT Draw(const float pageSize[2], const float imageableArea[4]) override;

 private:
  TextWatermarkOverlay(const OverlayParams& params, std::unique_ptr<FontResource> font)
      : Overlay(params, nullptr), font_(*font) {
    resource_ = std::move(font);
  }
  HRESULT RenderTransform(const float centre[2], std::u16string* text) const;

  FontResource& font_;
};

}  // namespace kx
