#include "overlay_factory.h"

namespace kx {

std::unique_ptr<Overlay> CreateOverlay(const OverlayParams&, int) { return nullptr; }

}  // namespace kx
