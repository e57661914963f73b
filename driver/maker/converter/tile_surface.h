// The surfaces a tile brush paints with, derived from its content once when the brush is read:
// a tiled brush's viewbox cut out of its content, mirrored copies for the tile modes cairo has
// no extend for (FlipX, FlipY: a 2 × 1 or 1 × 2 tile repeated), and the brush's opacity.
#pragma once

#include <cstdint>
#include <functional>

#include "brush.h"

namespace kx::maker {

// Charges a new surface's pixels to the page; false when they do not fit.
using PixelBudget = std::function<bool(uint64_t pixels)>;

// Makes `fill` ready to paint: fill.surface shows fill.source of the content, with the
// opacity applied. False when a derived surface could not be made (the brush paints nothing).
bool PrepareTileFill(TileFill& fill, double opacity, const PixelBudget& budget);

// A new surface of the given size (ARGB32, transparent); null when cairo has no memory or the
// budget refuses it.
ImagePtr NewSurface(int width, int height, const PixelBudget& budget);

}  // namespace kx::maker
