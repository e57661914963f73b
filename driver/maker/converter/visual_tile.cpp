/*
 * Place turns a visual brush into one that paints a drawn surface. SizeFor gives the tile's pixel
 * size from how long the visual's unit steps are on the device. tiles_ returns a tile already
 * drawn for the same visual, viewbox, mode, opacity and size, and Draw renders the visual's list
 * into a new surface otherwise. Draw goes through PlaceAll when the visual holds unplaced visual
 * brushes of its own, with depth_ counting the nesting and ops_ the operations drawn. A tile that
 * cannot be drawn falls back to one of the same content at another size.
 */
#include "visual_tile.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kx::maker {
namespace {

// Pixels for `units` of the visual at `perUnit` pixels each: at least one (also for what is
// not a number), at most kMaxSide.
int Side(double units, double perUnit) {
  // The small subtraction keeps rounding noise from adding a pixel: 100 units at 2.0 giving
  // 200.0000001 stays 200. A NaN fails the comparison below and gives 1.
  const double pixels = std::ceil(units * perUnit - 1e-6);
  return pixels >= 1 ? static_cast<int>(std::min(pixels, double{VisualTiles::kMaxSide})) : 1;
}

bool Unplaced(const BrushPtr& brush) { return brush && brush->NeedsTile(); }

bool HasUnplaced(const DisplayList& list) {
  return std::any_of(list.ops.begin(), list.ops.end(), [](const DrawOp& op) {
    return Unplaced(op.fill) || Unplaced(op.stroke) || Unplaced(op.mask);
  });
}

}  // namespace

TileSize VisualTiles::SizeFor(const Brush& brush, const Matrix& toDevice) {
  const Rect& vb = brush.tile().viewbox;
  // How long the visual's unit steps along x and along y are on the device.
  const Matrix m = Then(brush.SourceToElement(), toDevice);
  // Example: a viewbox 100 units wide under a scale of 3 gives a tile 300 pixels wide.
  return {Side(vb.x1 - vb.x0, std::hypot(m.m11, m.m12)),
          Side(vb.y1 - vb.y0, std::hypot(m.m21, m.m22))};
}

BrushPtr VisualTiles::Place(const BrushPtr& brush, const Matrix& toDevice) {
  if (!Unplaced(brush)) return brush;
  const TileFill& fill = brush->tile();
  const TileSize size = SizeFor(*brush, toDevice);
  const Rect& vb = fill.viewbox;
  const Key key{fill.visual.get(), vb.x0,      vb.y0,      vb.x1, vb.y1, fill.mode,
                brush->opacity(),  size.width, size.height};
  const auto found = tiles_.find(key);
  // Draw runs only when no tile of this exact key exists yet.
  const Tile* tile = found != tiles_.end() ? &found->second : Draw(*brush, key, size);
  if (!tile) tile = AnyOf(key);
  return tile ? brush->WithSurface(tile->surface, tile->source) : Brush::Unsupported();
}

DisplayList VisualTiles::PlaceAll(const DisplayList& list, const Matrix& base) {
  DisplayList placed = list;
  for (DrawOp& op : placed.ops) {
    const Matrix toDevice = Then(op.ctm, base);
    if (Unplaced(op.fill)) op.fill = Place(op.fill, toDevice);
    if (Unplaced(op.stroke)) op.stroke = Place(op.stroke, toDevice);
    if (Unplaced(op.mask)) {
      op.mask = Place(op.mask, toDevice);
      // A mask whose tile could not be drawn leaves the content unmasked rather than lost.
      if (op.mask->kind() == Brush::Kind::kUnsupported) op.mask = nullptr;
    }
  }
  return placed;
}

const VisualTiles::Tile* VisualTiles::Draw(const Brush& brush, const Key& key, TileSize size) {
  const TileFill& fill = brush.tile();
  const DisplayList& list = fill.visual->list;
  // The op limit is tested as a subtraction so the sum cannot overflow, since ops_ never passes
  // kMaxOps.
  if (depth_ >= kMaxNesting || tiles_.size() >= static_cast<std::size_t>(kMaxTiles) ||
      list.ops.size() > kMaxOps - ops_)
    return nullptr;
  // The operations are counted even when the tile then fails.
  ops_ += list.ops.size();
  TileFill drawn = fill;
  // A tile the page's budget cannot take is drawn smaller: a softer picture rather than none.
  while (!(drawn.surface = NewSurface(size.width, size.height, budget_)) &&
         (size.width > 1 || size.height > 1))
    size = {std::max(1, size.width / 2), std::max(1, size.height / 2)};
  if (!drawn.surface) return nullptr;
  const Rect& vb = fill.viewbox;
  // Built from the size after any halving, so the viewbox fills the smaller surface: x0 maps to 0
  // and x1 to size.width.
  const Matrix base =
      Then(Matrix::Translate(-vb.x0, -vb.y0),
           Matrix::Scale(size.width / (vb.x1 - vb.x0), size.height / (vb.y1 - vb.y0)));
  DisplayList placed;
  const bool nested = HasUnplaced(list);
  // depth_ is raised around PlaceAll so the nested Draw calls see their level and stop at
  // kMaxNesting.
  if (nested) {
    ++depth_;
    placed = PlaceAll(list, base);
    --depth_;
  }
  cairo_t* cr = cairo_create(drawn.surface->surface);
  RenderList(nested ? placed : list, cr, base);
  cairo_destroy(cr);
  cairo_surface_flush(drawn.surface->surface);
  // The whole viewbox is drawn; PrepareTileFill may then cut, mirror and fade it.
  drawn.source = vb;
  if (!PrepareTileFill(drawn, brush.opacity(), budget_)) return nullptr;
  // The tile is stored under the requested key, even when it was shrunk, so later lookups at that
  // size reuse it. It holds the visual, whose raw pointer is in the key.
  return &tiles_.emplace(key, Tile{fill.visual, drawn.surface, drawn.source}).first->second;
}

const VisualTiles::Tile* VisualTiles::AnyOf(const Key& key) const {
  auto content = [](Key k) {
    // Width and height are the key's last two fields, so with both at INT_MIN lower_bound lands on
    // the smallest-sized tile of the same content.
    std::get<7>(k) = std::get<8>(k) = INT_MIN;
    return k;
  };
  const Key first = content(key);
  const auto it = tiles_.lower_bound(first);
  return it != tiles_.end() && content(it->first) == first ? &it->second : nullptr;
}

}  // namespace kx::maker
