/*
 * Caches anti-aliased A8 masks of glyph outlines, keyed by face serial, outline key, subpixel pen
 * phase and the linear part of the transform. On a miss, Mask draws the outline with cairo into a
 * surface sized to its box. A pointer it returns stays valid until the cache is emptied, because
 * unordered_map keeps its elements in place as it grows.
 */
#include "glyph_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace kx::maker {
namespace {

// The mask of `outline` drawn with `toMask` (ems to mask pixels) on a w × h A8 surface.
GlyphMask Rasterise(const Geometry& outline, const Matrix& toMask, int w, int h) {
  GlyphMask mask;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  mask.surface.reset(surface);
  cairo_t* cr = cairo_create(surface);
  const cairo_matrix_t m = toMask.ToCairo();
  cairo_set_matrix(cr, &m);
  outline.AddFillPath(cr);
  // Always the winding rule, whatever outline.fillRule says.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return mask;
}

}  // namespace

double GlyphMaskCache::EmPixels(const Matrix& shape) {
  // The longer of the two axis images, in pixels per em: 12 for an unrotated scale of 12.
  return std::max(std::hypot(shape.m11, shape.m12), std::hypot(shape.m21, shape.m22));
}

std::size_t GlyphMaskCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<uint64_t>()(k.face) * 31 + k.glyph;
  h = h * 31 + static_cast<std::size_t>(k.phase);
  for (double d : {k.m11, k.m12, k.m21, k.m22}) h = h * 1000003 ^ std::hash<double>()(d);
  return h;
}

const GlyphMask* GlyphMaskCache::Mask(uint64_t face, const Geometry& outline, unsigned key,
                                      const Matrix& shape, int phaseX, int phaseY) {
  // phaseX * kSubpixel + phaseY gives each pair of phases its own number, as long as both phases
  // stay below kSubpixel.
  const Key k{face, key, phaseX * kSubpixel + phaseY, shape.m11, shape.m12, shape.m21, shape.m22};
  if (const auto it = masks_.find(k); it != masks_.end()) return &it->second;
  // Written as a negated <= so that NaN sizes are refused too.
  if (!(EmPixels(shape) <= kMaxEm)) return nullptr;

  // Ems to device pixels with the pen at its subpixel position; the mask covers the outline's
  // box with a pixel to spare for anti-aliasing.
  Matrix toDevice = shape;
  toDevice.dx = static_cast<double>(phaseX) / kSubpixel;
  toDevice.dy = static_cast<double>(phaseY) / kSubpixel;
  const Rect box = toDevice.Apply(outline.Bounds());
  GlyphMask mask;
  std::size_t size = 0;
  if (!box.IsEmpty()) {
    // With x running from 2.3 to 9.6, x0 is 1 and w is 10, leaving a spare pixel on each side.
    const int x0 = static_cast<int>(std::floor(box.x0)) - 1;
    const int y0 = static_cast<int>(std::floor(box.y0)) - 1;
    const double w = std::ceil(box.x1) + 1 - x0, h = std::ceil(box.y1) + 1 - y0;
    if (!(w <= kMaxSide && h <= kMaxSide)) return nullptr;  // an outline reaching far out
    mask = Rasterise(outline, Then(toDevice, Matrix::Translate(-x0, -y0)), static_cast<int>(w),
                     static_cast<int>(h));
    if (cairo_surface_status(mask.surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    mask.x = x0, mask.y = y0;
    size = static_cast<std::size_t>(cairo_image_surface_get_stride(mask.surface.get())) * h;
  }
  // An empty box (a space, say) is still stored, with no surface and size 0. Past the budget the
  // whole cache is emptied rather than trimmed, which invalidates every mask pointer handed out
  // before.
  if (bytes_ + size > kBudget) {
    masks_.clear();
    bytes_ = 0;
  }
  bytes_ += size;
  return &(masks_[k] = std::move(mask));
}

}  // namespace kx::maker
