/*
 * Builds the converter's brushes and their cairo patterns. Each factory fills one Brush kind.
 * Gradients get normalised stops and are padded when too small to spread, and tile brushes carry a
 * TileFill. ForBounds and WithSurface derive new brushes through Copy, which drops the cached
 * pattern. Pattern makes the cairo pattern on its first call and keeps it until the destructor
 * releases it.
 */
#include "brush.h"

#include <algorithm>
#include <cmath>

namespace kx::maker {
namespace {

// Interpolates each channel, alpha included: t 0 gives a, t 1 gives b.
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Needs non-empty stops sorted by offset. Offsets before the first or after the last stop take
// that stop's colour. Two stops at one offset give span 0 and t 1, the later stop's colour.
// Example: stops 0.2 and 0.6 at offset 0.3 give t 0.25.
Rgba ColourAt(const std::vector<GradientStop>& stops, double offset) {
  if (offset <= stops.front().offset) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (offset <= stops[i].offset) {
      const double span = stops[i].offset - stops[i - 1].offset;
      const double t = span > 0 ? (offset - stops[i - 1].offset) / span : 1;
      return Mix(stops[i - 1].color, stops[i].color, t);
    }
  }
  return stops.back().color;
}

Rgba ToLinear(const Rgba& c) {
  return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};
}
Rgba ToSrgb(const Rgba& c) {
  return {LinearToSrgb(c.r), LinearToSrgb(c.g), LinearToSrgb(c.b), c.a};
}

void AddStop(cairo_pattern_t* pattern, double offset, const Rgba& c, double opacity) {
  // The brush opacity is folded into each stop's alpha.
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a * opacity);
}

// Interpolation in linear light: cairo interpolates the stop values themselves, so extra stops
// computed in linear light stand in for the curve.
void AddStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops, bool scRgb,
              double opacity) {
  // Each segment of positive width gets 15 inner stops at sixteenths, mixed in linear light and
  // turned back to sRGB. Zero-width segments, the hard edges, get none.
  constexpr int kStepsPerSegment = 16;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (scRgb && i > 0 && stops[i].offset > stops[i - 1].offset) {
      const Rgba a = ToLinear(stops[i - 1].color), b = ToLinear(stops[i].color);
      for (int s = 1; s < kStepsPerSegment; ++s) {
        const double t = static_cast<double>(s) / kStepsPerSegment;
        AddStop(pattern, stops[i - 1].offset + (stops[i].offset - stops[i - 1].offset) * t,
                ToSrgb(Mix(a, b, t)), opacity);
      }
    }
    // Every original stop is still added, after its segment's inner stops, so offsets reach cairo
    // in ascending order.
    AddStop(pattern, stops[i].offset, stops[i].color, opacity);
  }
}

// cairo refuses a pattern whose matrix it cannot invert, and with it the whole drawing.
bool UsablePatternMatrix(const Matrix& m) {
  // Inverts a copy. Summing the six entries makes the result non-finite when any one of them is
  // NaN or infinite.
  cairo_matrix_t inverse = m.ToCairo();
  return cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS &&
         std::isfinite(inverse.xx + inverse.yx + inverse.xy + inverse.yy + inverse.x0 + inverse.y0);
}

cairo_extend_t ExtendOf(Spread spread) {
  switch (spread) {
    case Spread::kReflect:
      return CAIRO_EXTEND_REFLECT;
    case Spread::kRepeat:
      return CAIRO_EXTEND_REPEAT;
    // Pad, and any value not listed, holds the end colours beyond the ends.
    default:
      return CAIRO_EXTEND_PAD;
  }
}

}  // namespace

std::vector<GradientStop> NormaliseStops(std::vector<GradientStop> stops) {
  // No stops stays no stops, and PaintsNothing then reports the gradient as painting nothing.
  if (stops.empty()) return stops;
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) {
    return a.offset < b.offset;
  });
  // A single stop becomes a flat gradient of its colour from 0 to 1.
  if (stops.size() == 1) return {{0, stops[0].color}, {1, stops[0].color}};
  // The end colours are taken before out-of-range stops are dropped. Example: stops -1 black and 1
  // white give t 0.5 at offset 0, so mid grey starts the gradient.
  const Rgba atStart = ColourAt(stops, 0), atEnd = ColourAt(stops, 1);
  std::vector<GradientStop> out;
  out.reserve(stops.size() + 2);
  out.push_back({0, atStart});
  for (const GradientStop& s : stops)
    if (s.offset >= 0 && s.offset <= 1) out.push_back(s);
  out.push_back({1, atEnd});
  return out;
}

std::shared_ptr<Brush> Brush::Solid(Rgba color, double opacity) {
  std::shared_ptr<Brush> b(new Brush);
  b->kind_ = Kind::kSolid;
  b->color_ = color;
  // The clamped opacity goes into the colour's alpha, and opacity_ keeps its default of 1.
  b->color_.a *= std::clamp(opacity, 0.0, 1.0);
  return b;
}

// Keeps kind kUnsupported, which PaintsNothing reports as painting nothing.
std::shared_ptr<Brush> Brush::Unsupported() { return std::shared_ptr<Brush>(new Brush); }

std::shared_ptr<Brush> Brush::Tile(TileFill fill, const Matrix& transform, double opacity) {
  std::shared_ptr<Brush> b(new Brush);
  b->kind_ = Kind::kTile;
  b->tile_ = std::move(fill);
  b->transform_ = transform;
  b->opacity_ = std::clamp(opacity, 0.0, 1.0);
  return b;
}

std::shared_ptr<Brush> Brush::Copy() const {
  std::shared_ptr<Brush> b(new Brush(*this));
  // The copy must not share the cached pattern, or both destructors would destroy it.
  b->pattern_ = nullptr;
  return b;
}

std::shared_ptr<const Brush> Brush::ForBounds(const Rect& bounds) const {
  std::shared_ptr<Brush> b = Copy();
  Rect& vp = b->tile_.viewport;
  const double w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
  // Scales the relative viewport onto the bounds. Example: bounds (10,20)-(110,70) and viewport
  // (0,0)-(0.5,1) give (10,20)-(60,70). Empty bounds give an empty viewport.
  vp = bounds.IsEmpty() ? Rect{}
                        : Rect{bounds.x0 + vp.x0 * w, bounds.y0 + vp.y0 * h, bounds.x0 + vp.x1 * w,
                               bounds.y0 + vp.y1 * h};
  b->tile_.viewportRelative = false;
  return b;
}

std::shared_ptr<const Brush> Brush::WithSurface(ImagePtr surface, const Rect& source) const {
  std::shared_ptr<Brush> b = Copy();
  b->tile_.surface = std::move(surface);
  b->tile_.source = source;
  return b;
}

Matrix Brush::SourceToElement() const {
  const Rect& vb = tile_.viewbox;
  const Rect& vp = tile_.viewport;
  // Moves the viewbox corner to the origin, scales by the viewport's size over the viewbox's, then
  // moves to the viewport corner. A viewbox 10 wide on a viewport 50 wide scales x by 5.
  const Matrix toBrush = Then(
      Then(Matrix::Translate(-vb.x0, -vb.y0),
           Matrix::Scale((vp.x1 - vp.x0) / (vb.x1 - vb.x0), (vp.y1 - vp.y0) / (vb.y1 - vb.y0))),
      Matrix::Translate(vp.x0, vp.y0));
  return Then(toBrush, transform_);
}

void Brush::ClipToTile(cairo_t* cr) const {
  // Only untiled tile brushes clip; tiled ones repeat over the whole area.
  if (kind_ != Kind::kTile || tile_.mode != TileMode::kNone) return;
  // The clip is the part of the viewbox the surface really shows. Its corners are mapped one by
  // one, so rotation and skew are followed.
  const Rect r = tile_.viewbox.Intersect(tile_.source);
  const Matrix m = SourceToElement();
  const Point corners[] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
  cairo_new_path(cr);
  for (const Point& corner : corners) {
    const Point p = m.Apply(corner);
    cairo_line_to(cr, p.x, p.y);
  }
  cairo_close_path(cr);
  cairo_clip(cr);
}

cairo_pattern_t* Brush::MakeTilePattern() const {
  if (!tile_.surface) return cairo_pattern_create_rgba(0, 0, 0, 0);  // a visual never placed
  const ImageSurface& image = *tile_.surface;
  const Rect& s = tile_.source;
  // Pixels to source units: an image 200 pixels wide over a source 100 wide scales x by 0.5.
  const Matrix pixelToSource =
      Then(Matrix::Scale((s.x1 - s.x0) / image.width(), (s.y1 - s.y0) / image.height()),
           Matrix::Translate(s.x0, s.y0));
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface);
  // cairo's pattern matrix maps user space to pattern space, so the pixel-to-element chain is
  // inverted.
  const cairo_matrix_t m = Then(pixelToSource, SourceToElement()).Inverse().ToCairo();
  cairo_pattern_set_matrix(pattern, &m);
  // Untiled surfaces pad at the edge, and ClipToTile bounds them. kFlipXY reflects. kTile, kFlipX
  // and kFlipY repeat, the single-axis flips relying on a surface that already holds the mirrored
  // copy.
  cairo_pattern_set_extend(pattern, tile_.mode == TileMode::kNone     ? CAIRO_EXTEND_PAD
                                    : tile_.mode == TileMode::kFlipXY ? CAIRO_EXTEND_REFLECT
                                                                      : CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  return pattern;
}

std::shared_ptr<Brush> Brush::Linear(Point start, Point end, std::vector<GradientStop> stops,
                                     Spread spread, bool scRgb, double opacity,
                                     const Matrix& transform) {
  std::shared_ptr<Brush> b(new Brush);
  b->kind_ = Kind::kLinear;
  b->stops_ = NormaliseStops(std::move(stops));
  b->start_ = start, b->end_ = end;
  // A vector too short to repeat would draw endless thin bands: padded instead.
  const bool tiny = std::fabs(end.x - start.x) < 0.1 && std::fabs(end.y - start.y) < 0.1;
  b->spread_ = tiny ? Spread::kPad : spread;
  b->scRgb_ = scRgb;
  b->opacity_ = std::clamp(opacity, 0.0, 1.0);
  b->transform_ = transform;
  return b;
}

std::shared_ptr<Brush> Brush::Radial(Point center, Point origin, double radiusX, double radiusY,
                                     std::vector<GradientStop> stops, Spread spread, bool scRgb,
                                     double opacity, const Matrix& transform) {
  std::shared_ptr<Brush> b(new Brush);
  b->stops_ = NormaliseStops(std::move(stops));
  // An ellipse without area (or flattened beyond what a double holds) has every point beyond
  // it: the colour of offset 1 everywhere.
  const double squeeze = std::fabs(radiusX) / std::fabs(radiusY);
  // The negated comparisons also catch NaN radii and a NaN or infinite squeeze.
  if (!b->stops_.empty() && (!(std::fabs(radiusX) > 0) || !(std::fabs(radiusY) > 0) ||
                             !(squeeze > 1e-9 && squeeze < 1e9)))
    return Solid(b->stops_.back().color, opacity);
  b->kind_ = Kind::kRadial;
  b->start_ = center, b->end_ = origin;
  b->radiusX_ = std::fabs(radiusX), b->radiusY_ = std::fabs(radiusY);
  // Either radius under 0.1 forces pad, as a short vector does for a linear gradient.
  const bool tiny = b->radiusX_ < 0.1 || b->radiusY_ < 0.1;
  b->spread_ = tiny ? Spread::kPad : spread;
  b->scRgb_ = scRgb;
  b->opacity_ = std::clamp(opacity, 0.0, 1.0);
  b->transform_ = transform;
  return b;
}

Brush::~Brush() {
  // Releases the one reference Pattern cached; a brush whose pattern was never asked for holds
  // none.
  if (pattern_) cairo_pattern_destroy(pattern_);
}

bool Brush::PaintsNothing() const {
  switch (kind_) {
    case Kind::kSolid:
      return color_.a <= 0;
    case Kind::kLinear:
    case Kind::kRadial:
      // A transform or gradient matrix that cannot be inverted would make cairo fail the drawing,
      // so such a gradient counts as painting nothing.
      return stops_.empty() || opacity_ <= 0 || !transform_.IsInvertible() ||
             !UsablePatternMatrix(GradientMatrix());
    case Kind::kTile:
      // A tile brush needs a surface or a visual still to be drawn. A relative viewport is checked
      // for thinness only after ForBounds has made it absolute.
      return (!tile_.surface && !tile_.visual) || opacity_ <= 0 || !transform_.IsInvertible() ||
             TooThin(tile_.viewbox) || (!tile_.viewportRelative && TooThin(tile_.viewport)) ||
             (tile_.mode == TileMode::kNone && tile_.viewbox.Intersect(tile_.source).IsEmpty());
    default:
      return true;
  }
}

cairo_pattern_t* Brush::Pattern() const {
  // Made once, then reused by every element sharing this const brush; pattern_ is mutable for this
  // reason.
  if (!pattern_) pattern_ = MakePattern();
  return pattern_;
}

cairo_pattern_t* Brush::SolidWithAlpha(double alpha) const {
  // The caller owns the new pattern and must destroy it, unlike the one from Pattern.
  return cairo_pattern_create_rgba(color_.r, color_.g, color_.b, color_.a * alpha);
}

// Element space to the gradient's own: brush space, for a radial gradient squeezed by
// RadiusX / RadiusY along y, where its ellipse is a circle.
Matrix Brush::GradientMatrix() const {
  const Matrix toBrush = transform_.Inverse();
  // Scaling y by radiusX / radiusY turns the ellipse into a circle of radius radiusX: radii 40 and
  // 20 scale y by 2.
  return kind_ == Kind::kRadial ? Then(toBrush, Matrix::Scale(1, radiusX_ / radiusY_)) : toBrush;
}

cairo_pattern_t* Brush::MakePattern() const {
  if (kind_ == Kind::kSolid)
    return cairo_pattern_create_rgba(color_.r, color_.g, color_.b, color_.a);
  if (kind_ == Kind::kTile) return MakeTilePattern();
  cairo_pattern_t* pattern = nullptr;
  if (kind_ == Kind::kLinear) {
    pattern = cairo_pattern_create_linear(start_.x, start_.y, end_.x, end_.y);
  } else {
    // Both centres' y values are squeezed into the circle's space. The focal circle at the origin
    // has radius 0, and the outer one sits at the centre with radius radiusX.
    const double squeeze = radiusX_ / radiusY_;
    pattern = cairo_pattern_create_radial(end_.x, end_.y * squeeze, 0, start_.x, start_.y * squeeze,
                                          radiusX_);
  }
  AddStops(pattern, stops_, scRgb_, opacity_);
  cairo_pattern_set_extend(pattern, ExtendOf(spread_));
  const cairo_matrix_t m = GradientMatrix().ToCairo();
  cairo_pattern_set_matrix(pattern, &m);
  return pattern;
}

}  // namespace kx::maker
