// Brushes as the converter keeps them: immutable once read, shared by every element that uses
// them (a keyed resource is read once), each with its cairo pattern made on first use. Image
// and visual brushes are tile brushes over a surface of pixels (the image, or the visual drawn
// at device resolution); a brush that cannot be drawn (an image that failed) paints nothing.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "color.h"
#include "image_surface.h"
#include "matrix.h"

namespace kx::maker {

struct Visual;  // visual_tile.h

struct GradientStop {
  double offset = 0;
  Rgba color;
};

enum class Spread { kPad, kReflect, kRepeat };

enum class TileMode { kNone, kTile, kFlipX, kFlipY, kFlipXY };

// Boxes thinner than a hundredth of a unit are not drawn (nor tiled endlessly).
inline bool TooThin(const Rect& box) {
  return !(box.x1 - box.x0 >= 0.01 && box.y1 - box.y0 >= 0.01);
}

// What a tile brush paints: `surface` shows the rectangle `source` of the content (an image's
// whole extent in 1/96 inch, or the part of a visual drawn), whose part `viewbox` lands on
// `viewport` in brush space. With TileMode kNone only viewbox ∩ source is painted; tiled
// surfaces hold exactly the viewbox (twice over in a mirrored direction for kFlipX, kFlipY).
// A visual brush has no surface until it is placed on an element (VisualTiles).
struct TileFill {
  ImagePtr surface;
  std::shared_ptr<const Visual> visual;
  Rect source;
  Rect viewbox;
  Rect viewport;
  bool viewportRelative = false;  // viewport in units of the element's bounding box
  TileMode mode = TileMode::kNone;
};

class Brush {
 public:
  enum class Kind { kSolid, kLinear, kRadial, kTile, kUnsupported };

  static std::shared_ptr<Brush> Solid(Rgba color, double opacity);
  static std::shared_ptr<Brush> Unsupported();  // ImageBrush, VisualBrush for now
  // Gradients; false stops (none) give a brush that paints nothing.
  static std::shared_ptr<Brush> Linear(Point start, Point end, std::vector<GradientStop> stops,
                                       Spread spread, bool scRgb, double opacity,
                                       const Matrix& transform);
  static std::shared_ptr<Brush> Radial(Point center, Point origin, double radiusX, double radiusY,
                                       std::vector<GradientStop> stops, Spread spread, bool scRgb,
                                       double opacity, const Matrix& transform);
  // An image or visual brush; the opacity is already in the surface.
  static std::shared_ptr<Brush> Tile(TileFill fill, const Matrix& transform, double opacity);
  ~Brush();

  // A tile brush whose viewport is relative: placed on the bounding box of the element's
  // geometry, which `ForBounds` makes of it (a brush of its own).
  bool NeedsBounds() const { return kind_ == Kind::kTile && tile_.viewportRelative; }
  std::shared_ptr<const Brush> ForBounds(const Rect& bounds) const;
  // A visual brush whose tile is not drawn yet; WithSurface gives it one.
  bool NeedsTile() const { return kind_ == Kind::kTile && tile_.visual && !tile_.surface; }
  std::shared_ptr<const Brush> WithSurface(ImagePtr surface, const Rect& source) const;
  const TileFill& tile() const { return tile_; }
  // Content units (of the tile's `source`) to element space: the viewbox onto the viewport,
  // then the brush's transform.
  Matrix SourceToElement() const;
  // Limits painting to the one tile of an untiled tile brush, under the current matrix (the
  // element's); consumes the current path. Nothing for other brushes.
  void ClipToTile(cairo_t* cr) const;

  Kind kind() const { return kind_; }
  bool PaintsNothing() const;
  bool IsSolid() const { return kind_ == Kind::kSolid; }
  const Rgba& color() const { return color_; }
  double opacity() const { return opacity_; }
  // The pattern to set as source under the element's transform (borrowed).
  cairo_pattern_t* Pattern() const;
  // A solid brush's pattern with its alpha multiplied by `alpha` (a new reference).
  cairo_pattern_t* SolidWithAlpha(double alpha) const;

 private:
  Brush() = default;
  cairo_pattern_t* MakePattern() const;
  cairo_pattern_t* MakeTilePattern() const;
  std::shared_ptr<Brush> Copy() const;  // without the pattern
  Matrix GradientMatrix() const;

  Kind kind_ = Kind::kUnsupported;
  Rgba color_;
  std::vector<GradientStop> stops_;  // normalised to offsets 0..1, in order
  Point start_, end_;                // linear: start, end; radial: centre, origin
  double radiusX_ = 0, radiusY_ = 0;
  Spread spread_ = Spread::kPad;
  bool scRgb_ = false;
  double opacity_ = 1;
  Matrix transform_;
  TileFill tile_;
  mutable cairo_pattern_t* pattern_ = nullptr;
};

using BrushPtr = std::shared_ptr<const Brush>;

// Sorted (stable) by offset, stops outside 0..1 replaced by the colours at 0 and 1, the ends
// filled in: what cairo, which only takes offsets in 0..1, needs to draw the gradient as meant.
std::vector<GradientStop> NormaliseStops(std::vector<GradientStop> stops);

}  // namespace kx::maker
