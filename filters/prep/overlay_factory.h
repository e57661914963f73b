// CreateOverlay: the overlay that draws what its params ask for, by kind (GetOverlayKind).
#pragma once

#include <memory>

#include "overlay.h"

namespace kx {

// Null when no overlay class draws that kind yet (pages pass without it). May throw
// CXDException.
std::unique_ptr<Overlay> CreateOverlay(const OverlayParams& params, int kind);

}  // namespace kx
