// 3×2 affine matrices in the page markup's convention: (x, y) maps to
// (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy); Then(a, b) applies a first, then b.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace kx::maker {

struct Point {
  double x = 0;
  double y = 0;
};

// An axis-aligned box in which any inverted range means empty; Add on an empty box collapses it to
// the first point, then only widens it.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 > x1 means empty
  static Rect Empty() { return {1, 1, 0, 0}; }
  bool IsEmpty() const { return x0 > x1 || y0 > y1; }
  void Add(Point p) {
    if (IsEmpty()) {
      *this = {p.x, p.y, p.x, p.y};
      return;
    }
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  void Add(const Rect& r) {
    if (r.IsEmpty()) return;
    Add(Point{r.x0, r.y0});
    Add(Point{r.x1, r.y1});
  }
  // Boxes that do not overlap come out inverted: [0,1] with [2,3] gives x0 = 2 > x1 = 1, which
  // IsEmpty reports.
  Rect Intersect(const Rect& r) const {
    if (IsEmpty() || r.IsEmpty()) return Empty();
    return {std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
  }
  Rect Expanded(double by) const {
    return IsEmpty() ? *this : Rect{x0 - by, y0 - by, x1 + by, y1 + by};
  }
};

struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static Matrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

  Point Apply(Point p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  double Determinant() const { return m11 * m22 - m12 * m21; }
  bool IsInvertible() const {
    const double d = Determinant();
    // NaN or infinite determinants and those within 1e-12 of zero both count as not invertible.
    return std::isfinite(d) && std::fabs(d) > 1e-12;
  }
  Matrix Inverse() const {
    const double d = Determinant();
    return {
        m22 / d, -m12 / d, -m21 / d, m11 / d, (m21 * dy - m22 * dx) / d, (m12 * dx - m11 * dy) / d};
  }
  // The largest factor by which the matrix stretches a length.
  double MaxScale() const {
    return std::max(std::hypot(m11, m12), std::hypot(m21, m22)) +
           std::min(std::hypot(m11, m12), std::hypot(m21, m22));
  }
  // All four corners are mapped because a rotation or shear can move any of them to the edge of
  // the result.
  Rect Apply(const Rect& r) const {
    if (r.IsEmpty()) return r;
    Rect out = Rect::Empty();
    out.Add(Apply(Point{r.x0, r.y0}));
    out.Add(Apply(Point{r.x1, r.y0}));
    out.Add(Apply(Point{r.x0, r.y1}));
    out.Add(Apply(Point{r.x1, r.y1}));
    return out;
  }
  // cairo's field order (xx, yx, xy, yy, x0, y0) matches m11, m12, m21, m22, dx, dy under this
  // convention.
  cairo_matrix_t ToCairo() const { return {m11, m12, m21, m22, dx, dy}; }
};

// a first, then b.
inline Matrix Then(const Matrix& a, const Matrix& b) {
  // The row-vector product a·b: Translate(5,0) then Scale(2,2) gives dx = 5·2 = 10, so (0,0) maps
  // to (10,0).
  return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

}  // namespace kx::maker
