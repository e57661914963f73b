// Brushes as the converter keeps them: immutable once read, shared by every element that uses
// them (a keyed resource is read once), each with its cairo pattern made on first use. Image
// and visual brushes are not painted yet: they read as kinds that paint nothing, so that the
// element model stays the same when they arrive.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "color.h"
#include "matrix.h"

namespace kx::maker {

struct GradientStop {
  double offset = 0;
  Rgba color;
};

enum class Spread { kPad, kReflect, kRepeat };

class Brush {
 public:
  enum class Kind { kSolid, kLinear, kRadial, kUnsupported };

  static std::shared_ptr<Brush> Solid(Rgba color, double opacity);
  static std::shared_ptr<Brush> Unsupported();  // ImageBrush, VisualBrush for now
  // Gradients; false stops (none) give a brush that paints nothing.
  static std::shared_ptr<Brush> Linear(Point start, Point end, std::vector<GradientStop> stops,
                                       Spread spread, bool scRgb, double opacity,
                                       const Matrix& transform);
  static std::shared_ptr<Brush> Radial(Point center, Point origin, double radiusX, double radiusY,
                                       std::vector<GradientStop> stops, Spread spread, bool scRgb,
                                       double opacity, const Matrix& transform);
  ~Brush();

  Kind kind() const { return kind_; }
  bool PaintsNothing() const;
  bool IsSolid() const { return kind_ == Kind::kSolid; }
  const Rgba& color() const { return color_; }
  // The pattern to set as source under the element's transform (borrowed).
  cairo_pattern_t* Pattern() const;
  // A solid brush's pattern with its alpha multiplied by `alpha` (a new reference).
  cairo_pattern_t* SolidWithAlpha(double alpha) const;

 private:
  Brush() = default;
  cairo_pattern_t* MakePattern() const;

  Kind kind_ = Kind::kUnsupported;
  Rgba color_;
  std::vector<GradientStop> stops_;  // normalised to offsets 0..1, in order
  Point start_, end_;                // linear: start, end; radial: centre, origin
  double radiusX_ = 0, radiusY_ = 0;
  Spread spread_ = Spread::kPad;
  bool scRgb_ = false;
  double opacity_ = 1;
  Matrix transform_;
  mutable cairo_pattern_t* pattern_ = nullptr;
};

using BrushPtr = std::shared_ptr<const Brush>;

// Sorted (stable) by offset, stops outside 0..1 replaced by the colours at 0 and 1, the ends
// filled in: what cairo, which only takes offsets in 0..1, needs to draw the gradient as meant.
std::vector<GradientStop> NormaliseStops(std::vector<GradientStop> stops);

}  // namespace kx::maker
