// CreateOverlay: the overlay that draws what its params ask for, by kind (GetOverlayKind).
#pragma once

#include <memory>

#include "overlay.h"

namespace kx {

// Null when no overlay class draws that kind: watermark text and bitmap and the header/footer
// line are not drawn yet, so pages pass without them. May throw CXDException.
std::unique_ptr<Overlay> CreateOverlay(const OverlayParams& params, int kind);

}  // namespace kx
