// The dashes of a stroke as figures of their own. cairo dashes a path with one cap for every
// dash end, but an open figure's first dash starts with the stroke's start cap and its last dash
// ends with the end cap (wherever the pattern puts them); the other ends take the dash cap. Cut
// into figures, the dashes can be stroked in groups by the caps their ends need.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "geometry.h"

namespace kx::maker {

struct DashedFigures {
  // Indexed by kFirstDash | kLastDash: the first and the last dashes of open figures.
  static constexpr int kFirstDash = 1;
  static constexpr int kLastDash = 2;
  std::array<Geometry, 4> byEnds;
};

// More dashes than this are left to cairo's own dashing (one cap for every end).
inline constexpr std::size_t kMaxDashes = 100000;

// Cuts the figures of `geometry` (curves flattened to within `tolerance`) into the dashes of
// `dashes` (on, off, ... lengths, an even count with a positive sum), the pattern starting
// `offset` into itself at every figure. A dash of no length gets `dotLength` along its figure,
// so that its caps have a direction (none at all when 0). A dash running through a closed
// figure's start is one dash; a closed figure that is never off stays closed. False when the
// geometry has unstroked segments or the dashes would be too many.
bool DashFigures(const Geometry& geometry, std::span<const double> dashes, double offset,
                 double tolerance, double dotLength, DashedFigures* out);

}  // namespace kx::maker
