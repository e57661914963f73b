/*
 * Maps the params' overlay kind and the drawing kind from GetOverlayKind to a concrete overlay.
 * kDrawsBitmap has an overlay only for watermarks, and kDrawsNothing or any other pair gives null.
 */
#include "overlay_factory.h"

#include "bitmap_watermark_overlay.h"
#include "header_footer_overlay.h"
#include "text_watermark_overlay.h"

namespace kx {

std::unique_ptr<Overlay> CreateOverlay(const OverlayParams& params, int kind) {
  if (params.kind == kWatermarkOverlay && kind == kDrawsText)
    return std::make_unique<TextWatermarkOverlay>(params);
  if (params.kind == kWatermarkOverlay && kind == kDrawsBitmap)
    return std::make_unique<BitmapWatermarkOverlay>(params);
  if (params.kind == kHeaderFooterOverlay && kind == kDrawsText)
    return std::make_unique<HeaderFooterOverlay>(params);
  return nullptr;
}

}  // namespace kx
