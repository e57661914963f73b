// ImageBrush and VisualBrush as the page builder reads them: the content (an image from the
// page's ImageCache, or a visual, drawn into a tile where the brush is placed), its Viewbox,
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
  holder.content = holder.local = Rect::Empty();
}

VisualPtr PageBuilder::EndVisual(const Frame& holder) {
  auto visual = std::make_shared<Visual>();
  visual->list = std::move(list_);
  visual->bounds = holder.local;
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
  const PixelBudget budget = [this](uint64_t pixels) { return images_->Reserve(pixels); };
  // A visual's tile is made ready when it is drawn (VisualTiles).
  if (opacity <= 0 || (!fill.visual && !PrepareTileFill(fill, opacity, budget)))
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

// The visual is drawn when the brush is placed on an element, at the resolution it has there.
BrushPtr PageBuilder::MakeVisualBrush(const Frame& f) {
  TileFill fill;
  fill.visual = VisualOf(f, Attr::kVisual);
  if (!fill.visual || fill.visual->bounds.IsEmpty() ||
      !ReadBoxes(f.Get(Attr::kViewbox), f.Get(Attr::kViewboxUnits), f.Get(Attr::kViewport),
                 fill.visual->bounds, &fill))
    return Brush::Unsupported();
  fill.source = fill.viewbox;
  return MakeTileBrush(f, std::move(fill));
}

// `brush` on an element whose geometry has `bounds` in the space `ctm` takes to the device: a
// relative viewport placed on the bounds, a visual's tile drawn for the ctm (inside a visual,
// when that visual's own tile is drawn).
BrushPtr PageBuilder::Placed(BrushPtr brush, const Rect& bounds, const Matrix& ctm) {
  if (brush && brush->NeedsBounds()) brush = brush->ForBounds(bounds);
  return outerLists_.empty() ? tiles_.Place(brush, ctm) : brush;
}

}  // namespace kx::maker
