// A fill by a visual brush that paints its one tile only (TileMode None) is drawn as the
// visual's own operations, under the element's clip, opacity and mask, clipped to the element's
// geometry and to the viewbox: as sharp as the rest of the page at any size, and no tile to hold.
#include <utility>

#include "page_builder.h"

namespace kx::maker {
namespace {

constexpr double kFar = 1 << 22;  // pixels from the raster's origin

GeometryPtr RectangleOf(const Rect& r) {
  auto geometry = std::make_shared<Geometry>();
  GeometryBuilder b(geometry.get());
  b.MoveTo({r.x0, r.y0});
  b.LineTo({r.x1, r.y0});
  b.LineTo({r.x1, r.y1});
  b.LineTo({r.x0, r.y1});
  b.Close();
  return geometry;
}

DrawOp Group(const Matrix& ctm, GeometryPtr clip, double opacity, BrushPtr mask,
             const DeviceBox& box) {
  DrawOp op;
  op.type = DrawOp::Type::kBeginGroup;
  op.ctm = ctm;
  op.clip = std::move(clip);
  op.opacity = opacity;
  op.mask = std::move(mask);
  op.box = box;
  return op;
}

}  // namespace

bool PageBuilder::DrawsVisualFill(const DrawOp& op, const BrushPtr& fill) const {
  // Inside a visual the brush is drawn into that visual's tile; an aliased element keeps its
  // own edge, which a clip would not. A visual drawn in many places copies its shapes each
  // time: past kMaxInlinedOps a page, the places take tiles, which the page's budget bounds.
  if (!outerLists_.empty() || op.aliased || !fill || !fill->NeedsTile() ||
      fill->tile().mode != TileMode::kNone || fill->NeedsBounds() || fill->PaintsNothing() ||
      inlinedOps_ + fill->tile().visual->list.ops.size() > kMaxInlinedOps)
    return false;
  // A visual enlarged beyond any raster (whose coordinates cairo could not hold) takes a tile.
  const Rect reach = Then(fill->SourceToElement(), op.ctm).Apply(fill->tile().visual->bounds);
  return reach.x0 > -kFar && reach.y0 > -kFar && reach.x1 < kFar && reach.y1 < kFar;
}

void PageBuilder::EmitVisualFill(DrawOp op, const Brush& fill) {
  const TileFill& tile = fill.tile();
  const Matrix toDevice = Then(fill.SourceToElement(), op.ctm);
  std::vector<DrawOp>& ops = list_.ops;
  const std::size_t start = ops.size();
  std::vector<std::size_t> open;
  auto begin = [&](DrawOp group) {
    open.push_back(ops.size());
    ops.push_back(std::move(group));
  };
  auto end = [&] {
    ops[open.back()].end = static_cast<uint32_t>(ops.size());
    open.pop_back();
    DrawOp close;
    close.type = DrawOp::Type::kEndGroup;
    ops.push_back(std::move(close));
  };
  begin(Group(op.ctm, op.clip, op.opacity, op.mask, op.box));
  begin(Group(op.ctm, op.geometry, 1, nullptr, op.box));
  begin(Group(toDevice, RectangleOf(tile.viewbox.Intersect(tile.source)), fill.opacity(), nullptr,
              op.box));
  const std::size_t first = ops.size();
  for (DrawOp v : tile.visual->list.ops) {
    v.ctm = Then(v.ctm, toDevice);
    const Rect box{static_cast<double>(v.box.x0), static_cast<double>(v.box.y0),
                   static_cast<double>(v.box.x1), static_cast<double>(v.box.y1)};
    v.box = BoxOf(toDevice.Apply(box), op.box);
    if (v.type == DrawOp::Type::kBeginGroup) v.end += static_cast<uint32_t>(first);
    // Visual brushes inside the visual get tiles at the resolution they have on the page.
    v.fill = tiles_.Place(v.fill, v.ctm);
    v.stroke = tiles_.Place(v.stroke, v.ctm);
    v.mask = tiles_.Place(v.mask, v.ctm);
    if (v.mask && v.mask->kind() == Brush::Kind::kUnsupported) v.mask = nullptr;
    ops.push_back(std::move(v));
  }
  end();
  end();
  if (op.stroke) {
    // The stroke over the fill, faded, masked and clipped with it by the group around both.
    op.fill = nullptr;
    op.clip = nullptr;
    op.mask = nullptr;
    op.opacity = 1;
    ops.push_back(std::move(op));
  }
  end();
  inlinedOps_ += ops.size() - start;
}

}  // namespace kx::maker
