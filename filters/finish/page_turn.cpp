/*
 * Builds the transform for one of eight cases: four flips, each either upright or turned a
 * quarter. The offsets are kept as names of the page's lengths, so the same two tables serve any
 * page size; the lengths are filled in only when the transform text is written or a box is mapped.
 */
#include "page_turn.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kx {

PageTurn::PageTurn(int transverse, int transformIndex, float width, float height)
    : exchanged_(transverse == 1), width_(width), height_(height) {
  // Left: the page stays upright (flip x, flip y, half turn). Right: it is turned a quarter
  // clockwise onto an H x W sheet after the same flips.
  static constexpr Matrix kUpright[4] = {
      {1, 0, 0, 1, kZero, kZero},
      {-1, 0, 0, 1, kPageWidth, kZero},
      {1, 0, 0, -1, kZero, kPageHeight},
      {-1, 0, 0, -1, kPageWidth, kPageHeight},
  };
  static constexpr Matrix kTurned[4] = {
      {0, 1, -1, 0, kPageHeight, kZero},
      {0, -1, -1, 0, kPageHeight, kPageWidth},
      {0, 1, 1, 0, kZero, kZero},
      {0, -1, 1, 0, kZero, kPageWidth},
  };
  // An index outside 0 to 3 falls back to 0, which is no flip.
  const int index = transformIndex >= 0 && transformIndex < 4 ? transformIndex : 0;
  matrix_ = exchanged_ ? kTurned[index] : kUpright[index];
}

// Only the upright entry at index 0 has both diagonal factors equal to 1.
bool PageTurn::IsIdentity() const { return !exchanged_ && matrix_.m11 == 1 && matrix_.m22 == 1; }

float PageTurn::Length(Offset offset) const {
  return offset == kPageWidth ? width_ : offset == kPageHeight ? height_ : 0;
}

void PageTurn::AppendOffset(TextBuffer& out, Offset offset) const {
  if (offset == kZero) {
    // A zero offset is written as a bare "0", not "0.00".
    out.Append(u'0');
    return;
  }
  TextBuffer length;
  length.Format(u"%.2f", Length(offset));
  out.Append(length.View());
}

void PageTurn::AppendRenderTransform(TextBuffer& out) const {
  TextBuffer factors;
  factors.Format(u"%d,%d,%d,%d,", matrix_.m11, matrix_.m12, matrix_.m21, matrix_.m22);
  out.Append(factors.View());
  AppendOffset(out, matrix_.dx);
  out.Append(u',');
  AppendOffset(out, matrix_.dy);
}

// The two opposite corners are mapped and then normalized. For a 100 by 200 page turned with index
// 0, a point (x,y) goes to (200-y, x), so the box 10,20,30,40 becomes 140,10,40,30.
PageBox PageTurn::Turn(const PageBox& box) const {
  const auto map = [&](float x, float y) {
    return std::pair{x * matrix_.m11 + y * matrix_.m21 + Length(matrix_.dx),
                     x * matrix_.m12 + y * matrix_.m22 + Length(matrix_.dy)};
  };
  const auto [x0, y0] = map(box.x, box.y);
  const auto [x1, y1] = map(box.x + box.width, box.y + box.height);
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

}  // namespace kx
