// Path geometry as the converter keeps it: figures of lines and cubic curves (quadratic curves
// and arcs are turned into cubics when read), in one compact op/point list, with the fill rule
// and, per figure and segment, whether it is filled and stroked.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "matrix.h"

namespace kx::maker {

enum class FillRule { kEvenOdd, kNonZero };

struct Geometry {
  enum Op : uint8_t {
    kMove = 0,   // 1 point; starts a figure
    kLine = 1,   // 1 point
    kCurve = 2,  // 3 points
    kClose = 3,  // closes the figure
    kKind = 3,
    kUnfilled = 4,   // on kMove: the figure is left out of fills and clips
    kUnstroked = 8,  // on kLine/kCurve: the segment is left out of strokes
  };
  std::vector<uint8_t> ops;
  std::vector<Point> points;
  FillRule fillRule = FillRule::kEvenOdd;
  bool plain = true;  // no kUnfilled or kUnstroked flags anywhere

  bool Empty() const { return ops.empty(); }
  Rect Bounds() const;  // of all points, control points included
  void Transform(const Matrix& m);
  void Append(const Geometry& other);
  // The fill (or clip) outline, or the outline to stroke, as a cairo path in user space.
  void AddFillPath(cairo_t* cr) const;
  void AddStrokePath(cairo_t* cr) const;
  // For each figure that is not closed: its start and end points with the outward directions
  // (unit vectors pointing away from the line). Figures without length have none.
  template <typename Visit>
  void ForEachOpenEnd(Visit visit) const;
};

// The ends of one figure, for ForEachOpenEnd.
struct FigureEnds {
  Point start, startOut, end, endOut;
};
bool OpenFigureEnds(const uint8_t* ops, std::size_t count, const Point* points, FigureEnds* ends);

template <typename Visit>
void Geometry::ForEachOpenEnd(Visit visit) const {
  std::size_t first = 0, at = 0, firstPoint = 0;
  for (std::size_t i = 0; i <= ops.size(); ++i) {
    if (i == ops.size() || (i > first && (ops[i] & kKind) == kMove)) {
      FigureEnds ends;
      if (OpenFigureEnds(&ops[first], i - first, &points[firstPoint], &ends)) visit(ends);
      first = i;
      firstPoint = at;
    }
    if (i < ops.size()) at += (ops[i] & kKind) == kCurve ? 3 : (ops[i] & kKind) == kClose ? 0 : 1;
  }
}

using GeometryPtr = std::shared_ptr<const Geometry>;

// Builds a Geometry figure by figure; keeps the current point and the last cubic's control
// point (for the smooth-curve command).
class GeometryBuilder {
 public:
  explicit GeometryBuilder(Geometry* geometry) : g_(geometry) {}
  void MoveTo(Point p, bool filled = true);
  void LineTo(Point p, bool stroked = true);
  void CubicTo(Point c1, Point c2, Point p, bool stroked = true);
  void QuadTo(Point c, Point p, bool stroked = true);
  void ArcTo(double rx, double ry, double angleDegrees, bool largeArc, bool clockwise, Point p,
             bool stroked = true);
  // Closes the figure; a closed figure without length (no area, no caps) is dropped.
  void Close();
  Point current() const { return current_; }
  Point lastControl() const { return lastControl_; }
  bool lastWasCubic() const { return lastWasCubic_; }
  bool hasFigure() const { return hasFigure_; }

 private:
  void EnsureFigure();
  Geometry* g_;
  Point current_;
  Point start_;
  Point lastControl_;
  bool lastWasCubic_ = false;
  bool hasFigure_ = false;
  std::size_t figureOps_ = 0, figurePoints_ = 0;  // where the open figure starts
};

// The abbreviated syntax of Data, Clip and Figures values. A leading F0/F1 sets the fill rule
// (left as it is without one: EvenOdd in a new Geometry). Reading stops at the first token that
// does not fit; what was read before is kept (false is returned then).
bool ParseAbbreviatedGeometry(std::string_view text, Geometry* geometry);

}  // namespace kx::maker
