#include "display_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx::maker {
namespace {

// `base` takes the list's space to the target's (a band: the rows above it taken off).
void SetMatrix(cairo_t* cr, const Matrix& ctm, const Matrix& base) {
  const cairo_matrix_t m = Then(ctm, base).ToCairo();
  cairo_set_matrix(cr, &m);
}

cairo_fill_rule_t RuleOf(const Geometry& g) {
  return g.fillRule == FillRule::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

void ClipTo(cairo_t* cr, const Geometry& clip) {
  cairo_new_path(cr);
  clip.AddFillPath(cr);
  cairo_set_fill_rule(cr, RuleOf(clip));
  cairo_clip(cr);
}

// Sets the brush as source under the current matrix; a solid brush takes `alpha` directly.
void SetBrush(cairo_t* cr, const Brush& brush, double alpha) {
  if (brush.IsSolid()) {
    const Rgba& c = brush.color();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
  } else {
    cairo_set_source(cr, brush.Pattern());
  }
}

void SetStroke(cairo_t* cr, const StrokeStyle& style) {
  cairo_set_line_width(cr, style.thickness);
  cairo_set_line_cap(cr, style.cap);
  cairo_set_line_join(cr, style.join);
  cairo_set_miter_limit(cr, style.miterLimit);
  if (!style.dashes.empty())
    cairo_set_dash(cr, style.dashes.data(), static_cast<int>(style.dashes.size()),
                   style.dashOffset);
}

// Closes what BeginGroup (or a faded or masked path) opened: the faded group painted with the
// opacity, then the masked group through the mask brush under the element's transform.
void EndGroups(cairo_t* cr, const DrawOp& op, bool faded, const Matrix& base) {
  if (faded) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, op.opacity);
  }
  if (op.mask) {
    cairo_pop_group_to_source(cr);
    SetMatrix(cr, op.ctm, base);
    op.mask->ClipToTile(cr);
    cairo_mask(cr, op.mask->Pattern());
  }
  cairo_restore(cr);
}

// A cap shape beyond the end point p of a line of width w, `out` pointing away from the line.
void AddCap(cairo_t* cr, LineCap cap, Point p, Point out, double w) {
  const double h = w / 2;
  const Point n{-out.y * h, out.x * h};  // half the width across the line
  switch (cap) {
    case LineCap::kSquare:
      cairo_move_to(cr, p.x + n.x, p.y + n.y);
      cairo_line_to(cr, p.x + n.x + out.x * h, p.y + n.y + out.y * h);
      cairo_line_to(cr, p.x - n.x + out.x * h, p.y - n.y + out.y * h);
      cairo_line_to(cr, p.x - n.x, p.y - n.y);
      cairo_close_path(cr);
      break;
    case LineCap::kTriangle:
      cairo_move_to(cr, p.x + n.x, p.y + n.y);
      cairo_line_to(cr, p.x + out.x * h, p.y + out.y * h);
      cairo_line_to(cr, p.x - n.x, p.y - n.y);
      cairo_close_path(cr);
      break;
    case LineCap::kRound: {
      const double a = std::atan2(n.y, n.x);
      cairo_new_sub_path(cr);
      cairo_arc_negative(cr, p.x, p.y, h, a, a - M_PI);
      cairo_close_path(cr);
      break;
    }
    default:
      break;
  }
}

void AddCaps(cairo_t* cr, const Geometry& g, const StrokeStyle& style) {
  g.ForEachOpenEnd([&](const FigureEnds& ends) {
    AddCap(cr, style.startCap, ends.start, ends.startOut, style.thickness);
    AddCap(cr, style.endCap, ends.end, ends.endOut, style.thickness);
  });
}

// An untiled image or visual brush paints its one tile only: clipped to it while in scope.
class TileClip {
 public:
  TileClip(cairo_t* cr, const Brush& brush)
      : cr_(brush.kind() == Brush::Kind::kTile ? cr : nullptr) {
    if (!cr_) return;
    cairo_save(cr_);
    brush.ClipToTile(cr_);
  }
  ~TileClip() {
    if (cr_) cairo_restore(cr_);
  }
  TileClip(const TileClip&) = delete;
  TileClip& operator=(const TileClip&) = delete;

 private:
  cairo_t* cr_;
};

bool Paints(const BrushPtr& brush) { return brush && !brush->PaintsNothing(); }

// Glyphs in an opaque solid colour are drawn from their masks: overlapping masks of one run
// then darken nothing, and the anti-aliasing is the outline's own. Anything else, or glyphs too
// large for a mask, is filled as outlines.
bool DrawsFromMasks(const DrawOp& op, const Matrix& device, double alpha) {
  if (!op.glyphs || op.aliased || !op.fill->IsSolid() || op.fill->color().a * alpha < 1)
    return false;
  return GlyphMaskCache::EmPixels(Then(op.glyphs->shape, device)) <= GlyphMaskCache::kMaxEm;
}

// The pixel of a (finite) device coordinate and the subpixel position within it; coordinates
// far outside any raster are held where they are still outside it.
int PixelOf(double v, int* phase) {
  constexpr int kSteps = GlyphMaskCache::kSubpixel;
  const auto step = static_cast<int64_t>(std::floor(std::clamp(v, -1e8, 1e8) * kSteps + 0.5));
  *phase = static_cast<int>(step & (kSteps - 1));
  return static_cast<int>((step - *phase) / kSteps);
}

// One glyph filled as its outline, where it has no mask.
void FillOutline(cairo_t* cr, const Geometry& outline, const Matrix& toDevice) {
  const cairo_matrix_t m = toDevice.ToCairo();
  cairo_set_matrix(cr, &m);
  cairo_new_path(cr);
  outline.AddFillPath(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_identity_matrix(cr);
}

// Composites each glyph's mask in the current source (a solid colour) at its pen position.
void FillGlyphMasks(cairo_t* cr, const GlyphPlacement& run, const Matrix& device) {
  Matrix shape = Then(run.shape, device);
  shape.dx = shape.dy = 0;
  double cx0, cy0, cx1, cy1;
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  GlyphMaskCache& masks = run.font->masks();
  for (const GlyphPlacement::Glyph& g : run.glyphs) {
    const Point pen = device.Apply(g.origin);
    if (!std::isfinite(pen.x) || !std::isfinite(pen.y)) continue;
    int phaseX, phaseY;
    const int x = PixelOf(pen.x, &phaseX), y = PixelOf(pen.y, &phaseY);
    const GlyphMask* mask =
        masks.Mask(run.font->serial(), *g.outline, g.key, shape, phaseX, phaseY);
    if (!mask) {
      FillOutline(cr, *g.outline,
                  Then(Then(run.shape, Matrix::Translate(g.origin.x, g.origin.y)), device));
      continue;
    }
    if (!mask->surface) continue;
    const int mx = x + mask->x, my = y + mask->y;
    if (mx >= cx1 || my >= cy1 || mx + cairo_image_surface_get_width(mask->surface.get()) <= cx0 ||
        my + cairo_image_surface_get_height(mask->surface.get()) <= cy0)
      continue;
    cairo_mask_surface(cr, mask->surface.get(), mx, my);
  }
}

void DrawPath(cairo_t* cr, const DrawOp& op, const Matrix& base) {
  const bool fill = Paints(op.fill);
  const bool stroke = Paints(op.stroke) && op.strokeStyle && op.strokeStyle->thickness > 0;
  if (!fill && !stroke) return;
  cairo_save(cr);
  SetMatrix(cr, op.ctm, base);
  if (op.aliased) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (op.clip) ClipTo(cr, *op.clip);

  // One paint with a solid brush takes the opacity as alpha; a single gradient fill is clipped
  // and painted with it; anything else is drawn as a group and faded as a whole.
  const bool fade = op.opacity < 1;
  const bool single = fill != stroke;
  const BrushPtr& only = fill ? op.fill : op.stroke;
  const bool solidFade = fade && single && !op.mask && only->IsSolid();
  const bool clipFade = fade && single && !op.mask && fill && !solidFade;
  const bool groupFade = fade && !solidFade && !clipFade;
  if (op.mask) cairo_push_group(cr);
  if (groupFade) cairo_push_group(cr);
  const double alpha = solidFade ? op.opacity : 1;

  if (const Matrix device = Then(op.ctm, base); fill && DrawsFromMasks(op, device, alpha)) {
    SetBrush(cr, *op.fill, alpha);
    FillGlyphMasks(cr, *op.glyphs, device);
    SetMatrix(cr, op.ctm, base);
  } else if (fill) {
    const TileClip clip(cr, *op.fill);
    cairo_new_path(cr);
    op.geometry->AddFillPath(cr);
    cairo_set_fill_rule(cr, RuleOf(*op.geometry));
    SetBrush(cr, *op.fill, alpha);
    if (clipFade) {
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, op.opacity);
    } else {
      cairo_fill(cr);
    }
  }
  if (stroke) {
    const TileClip clip(cr, *op.stroke);
    cairo_new_path(cr);
    op.geometry->AddStrokePath(cr);
    SetStroke(cr, *op.strokeStyle);
    SetBrush(cr, *op.stroke, alpha);
    cairo_stroke(cr);
    if (op.strokeStyle->capShapes) {
      AddCaps(cr, *op.geometry, *op.strokeStyle);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
  }
  EndGroups(cr, op, groupFade, base);
}

// Each faded or masked group is drawn offscreen on a surface as large as what it may cover (a
// band, at most); deeper than this, groups keep their clips but are drawn without their opacity
// and mask, so that memory stays bounded whatever the nesting.
constexpr int kMaxOffscreenGroups = 32;

// A group entered: its operation, and whether it took offscreen surfaces.
struct OpenGroup {
  uint32_t op;
  bool offscreen;
};

OpenGroup BeginGroup(cairo_t* cr, const DrawOp& op, uint32_t index, const Matrix& base,
                     int offscreenDepth) {
  cairo_save(cr);
  if (op.clip) {
    SetMatrix(cr, op.ctm, base);
    ClipTo(cr, *op.clip);
  }
  const bool offscreen = (op.mask || op.opacity < 1) && offscreenDepth < kMaxOffscreenGroups;
  if (offscreen && op.mask) cairo_push_group(cr);
  if (offscreen && op.opacity < 1) cairo_push_group(cr);
  return {index, offscreen};
}

void EndGroup(cairo_t* cr, const DisplayList& list, const OpenGroup& group, const Matrix& base) {
  const DrawOp& op = list.ops[group.op];
  if (group.offscreen)
    EndGroups(cr, op, op.opacity < 1, base);
  else
    cairo_restore(cr);
}

// Draws the operations whose boxes reach rows [top, bottom) of the list's space.
void RenderOps(const DisplayList& list, cairo_t* cr, const Matrix& base, int top, int bottom) {
  // Groups entered, to close them in order, and how many of them are offscreen.
  std::vector<OpenGroup> open;
  int offscreen = 0;
  for (uint32_t i = 0; i < list.ops.size(); ++i) {
    const DrawOp& op = list.ops[i];
    switch (op.type) {
      case DrawOp::Type::kPath:
        if (!op.box.Misses(top, bottom)) DrawPath(cr, op, base);
        break;
      case DrawOp::Type::kBeginGroup:
        if (op.box.Misses(top, bottom)) {
          i = op.end;  // the whole group lies outside
        } else {
          open.push_back(BeginGroup(cr, op, i, base, offscreen));
          offscreen += open.back().offscreen;
        }
        break;
      case DrawOp::Type::kEndGroup:
        if (!open.empty()) {
          EndGroup(cr, list, open.back(), base);
          offscreen -= open.back().offscreen;
          open.pop_back();
        }
        break;
    }
  }
}

}  // namespace

DeviceBox BoxOf(const Rect& device, const DeviceBox& limit) {
  if (device.IsEmpty() || !std::isfinite(device.x0) || !std::isfinite(device.y0) ||
      !std::isfinite(device.x1) || !std::isfinite(device.y1))
    return {};
  auto clampTo = [](double v, int lo, int hi) {
    return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
  };
  DeviceBox box{clampTo(std::floor(device.x0) - 1, limit.x0, limit.x1),
                clampTo(std::floor(device.y0) - 1, limit.y0, limit.y1),
                clampTo(std::ceil(device.x1) + 1, limit.x0, limit.x1),
                clampTo(std::ceil(device.y1) + 1, limit.y0, limit.y1)};
  if (box.x1 <= box.x0 || box.y1 <= box.y0) return {};
  return box;
}

void RenderBand(const DisplayList& list, cairo_t* cr, int top, int rows) {
  const int bottom = top + rows;
  if (list.page.Misses(top, bottom)) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, list.page.x0, list.page.y0 - top, list.page.x1 - list.page.x0,
                  list.page.y1 - list.page.y0);
  cairo_clip(cr);
  RenderOps(list, cr, Matrix::Translate(0, -top), top, bottom);
  cairo_restore(cr);
}

DeviceBox ReachOf(const DisplayList& list, int top, int rows) {
  const int bottom = top + rows;
  if (list.page.Misses(top, bottom)) return {};
  DeviceBox reach{list.page.x1, bottom, list.page.x0, top};  // empty until an operation widens it
  for (uint32_t i = 0; i < list.ops.size(); ++i) {
    const DrawOp& op = list.ops[i];
    if (op.type == DrawOp::Type::kEndGroup) continue;
    if (!op.box.Misses(top, bottom)) {
      reach.x0 = std::min(reach.x0, op.box.x0);
      reach.x1 = std::max(reach.x1, op.box.x1);
      reach.y0 = std::min(reach.y0, op.box.y0);
      reach.y1 = std::max(reach.y1, op.box.y1);
    }
    if (op.type == DrawOp::Type::kBeginGroup) i = op.end;  // a group's box holds its contents
  }
  reach = {std::max(reach.x0, list.page.x0), std::max({reach.y0, top, list.page.y0}),
           std::min(reach.x1, list.page.x1), std::min({reach.y1, bottom, list.page.y1})};
  return reach.IsEmpty() ? DeviceBox{} : reach;
}

void RenderList(const DisplayList& list, cairo_t* cr, const Matrix& base) {
  cairo_save(cr);
  RenderOps(list, cr, base, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  cairo_restore(cr);
}

}  // namespace kx::maker
