#include "compose_overlay_text.h"

namespace kx {

HRESULT ComposeOverlayText(const OverlayParams& params, std::u16string* text) {
  if (!text) return E_POINTER;
  if (params.kind != kWatermarkOverlay) return E_NOTIMPL;
  *text = params.chosenItem.text;
  return S_OK;
}

}  // namespace kx
