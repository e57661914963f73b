// ComposeOverlayText: the text an overlay draws, the same on every call for the same params.
#pragma once

#include <string>

#include "overlay_params.h"

namespace kx {

// A watermark's chosen item's text; E_NOTIMPL for kinds not drawn as text yet.
HRESULT ComposeOverlayText(const OverlayParams& params, std::u16string* text);

}  // namespace kx
