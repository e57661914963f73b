// ImageBrush and VisualBrush as the page builder reads them: the content (an image from the
// page's ImageCache, or a visual drawn into a surface at device resolution), its Viewbox,
// Viewport, their units, TileMode, Transform and Opacity.
#include <algorithm>
#include <cmath>

#include "markup_numbers.h"
#include "page_builder.h"
#include "tile_surface.h"

namespace kx::maker {
namespace {

// Visuals are drawn in their own space, up to this far from its origin in any direction.
constexpr int kVisualReach = 1 << 22;
// A visual's tile is drawn at most this many pixels a side.
constexpr double kMaxVisualSide = 4096;

// "x,y,width,height" with no negative size.
bool ParseBox(std::string_view text, Rect* box) {
  double v[4];
  if (ParseNumberList(text, v, 4) != 4 || v[2] < 0 || v[3] < 0) return false;
  *box = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
  return true;
}

TileMode TileModeOf(std::string_view v) {
  if (v == "Tile") return TileMode::kTile;
  if (v == "FlipX") return TileMode::kFlipX;
  if (v == "FlipY") return TileMode::kFlipY;
  if (v == "FlipXY") return TileMode::kFlipXY;
  return TileMode::kNone;
}

// The Viewbox (in the content's units, also when given relative to `content`) and the
// Viewport as written.
bool ReadBoxes(std::string_view viewbox, std::string_view units, std::string_view viewport,
               const Rect& content, TileFill* fill) {
  if (!ParseBox(viewbox, &fill->viewbox) || !ParseBox(viewport, &fill->viewport)) return false;
  if (units == "RelativeToBoundingBox") {
    const Rect& b = fill->viewbox;
    const double w = content.x1 - content.x0, h = content.y1 - content.y0;
    fill->viewbox = {content.x0 + b.x0 * w, content.y0 + b.y0 * h, content.x0 + b.x1 * w,
                     content.y0 + b.y1 * h};
  }
  return !TooThin(fill->viewbox);
}

}  // namespace

void PageBuilder::BeginVisual(Frame& holder) {
  outerLists_.push_back(std::move(list_));
  list_ = DisplayList{};
  list_.page = {-kVisualReach, -kVisualReach, kVisualReach, kVisualReach};
  holder.opened = true;
  holder.ctm = Matrix{};
  holder.cull = Rect{static_cast<double>(-kVisualReach), static_cast<double>(-kVisualReach),
                     static_cast<double>(kVisualReach), static_cast<double>(kVisualReach)};
  holder.aliased = false;
  holder.content = Rect::Empty();
}

VisualPtr PageBuilder::EndVisual(const Frame& holder) {
  auto visual = std::make_shared<Visual>();
  visual->list = std::move(list_);
  visual->bounds = holder.content;
  list_ = std::move(outerLists_.back());
  outerLists_.pop_back();
  return visual;
}

// The brush over `fill` (its surface, source and boxes read): the viewport's units, the mode,
// the opacity and the transform.
BrushPtr PageBuilder::MakeTileBrush(const Frame& f, TileFill fill) {
  fill.viewportRelative = f.Get(Attr::kViewportUnits) == "RelativeToBoundingBox";
  fill.mode = TileModeOf(f.Get(Attr::kTileMode));
  const double opacity = std::clamp(NumberOf(f, Attr::kOpacity, 1), 0.0, 1.0);
  if (opacity <= 0 ||
      !PrepareTileFill(fill, opacity, [this](uint64_t pixels) { return images_->Reserve(pixels); }))
    return Brush::Unsupported();
  return Brush::Tile(std::move(fill), MatrixOf(f, Attr::kTransform), opacity);
}

BrushPtr PageBuilder::MakeImageBrush(const Frame& f) {
  TileFill fill;
  fill.surface = images_->Image(f.Get(Attr::kImageSource));
  if (!fill.surface) return Brush::Unsupported();  // the fill is left out, the page prints
  // The image's own size in 1/96 inch, from its resolution.
  fill.source = {0, 0, fill.surface->width() * 96.0 / fill.surface->dpiX,
                 fill.surface->height() * 96.0 / fill.surface->dpiY};
  if (!ReadBoxes(f.Get(Attr::kViewbox), f.Get(Attr::kViewboxUnits), f.Get(Attr::kViewport),
                 fill.source, &fill))
    return Brush::Unsupported();
  return MakeTileBrush(f, std::move(fill));
}

// The visual is drawn once, its viewbox filling a surface at about the device resolution of
// the viewport (its own scale when the viewport is relative).
BrushPtr PageBuilder::MakeVisualBrush(const Frame& f) {
  const VisualPtr visual = VisualOf(f, Attr::kVisual);
  TileFill fill;
  if (!visual || visual->bounds.IsEmpty() ||
      !ReadBoxes(f.Get(Attr::kViewbox), f.Get(Attr::kViewboxUnits), f.Get(Attr::kViewport),
                 visual->bounds, &fill))
    return Brush::Unsupported();
  const Rect viewbox = fill.viewbox;
  const Matrix transform = MatrixOf(f, Attr::kTransform);
  const double scale = std::sqrt(std::fabs(transform.Determinant())) * device_.resolutionX / 96.0;
  Rect size = fill.viewport;
  if (f.Get(Attr::kViewportUnits) == "RelativeToBoundingBox") size = viewbox;
  auto side = [&](double units) {
    // A transform whose determinant overflows gives no scale (NaN): the smallest tile.
    const double pixels = std::ceil(units * scale);
    return static_cast<int>(pixels >= 1 ? std::min(pixels, kMaxVisualSide) : 1.0);
  };
  const int width = side(size.x1 - size.x0), height = side(size.y1 - size.y0);
  fill.surface = NewSurface(width, height, [this](uint64_t p) { return images_->Reserve(p); });
  if (!fill.surface) return Brush::Unsupported();
  cairo_t* cr = cairo_create(fill.surface->surface);
  RenderList(
      visual->list, cr,
      Then(Matrix::Translate(-viewbox.x0, -viewbox.y0),
           Matrix::Scale(width / (viewbox.x1 - viewbox.x0), height / (viewbox.y1 - viewbox.y0))));
  cairo_destroy(cr);
  cairo_surface_flush(fill.surface->surface);
  fill.source = viewbox;
  return MakeTileBrush(f, std::move(fill));
}

BrushPtr PageBuilder::Placed(BrushPtr brush, const GeometryPtr& geometry) const {
  if (!brush || !brush->NeedsBounds()) return brush;
  return brush->ForBounds(geometry ? geometry->Bounds() : Rect::Empty());
}

}  // namespace kx::maker
