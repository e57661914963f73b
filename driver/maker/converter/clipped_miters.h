// Miter joins cut at the limit. A join whose miter would reach further than the miter limit
// times half the thickness from its corner is cut there across the miter; cairo bevels it
// instead. The cut miters, as shapes to fill with the stroke's brush over the bevelled stroke,
// make up the difference.
#pragma once

#include "geometry.h"

namespace kx::maker {

// Adds to `out` a shape for every join of the stroked figures of `geometry` (no unstroked
// segments) whose miter is over `limit`, for a stroke `thickness` wide, all wound the same way
// (to fill NonZero). With `overBevel` each shape also covers the bevel the stroke draws, so
// that no seam shows between them (for opaque brushes only). False when there is none.
bool AddClippedMiters(const Geometry& geometry, double thickness, double limit, bool overBevel,
                      Geometry* out);

}  // namespace kx::maker
