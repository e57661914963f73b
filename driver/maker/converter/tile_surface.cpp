/*
 * Prepares a tile fill's image before tiling. For a tiling mode the viewbox is cut out at the
 * content's own pixel density, a FlipX or FlipY tile is set beside its mirror, and an opacity
 * below one is baked into the pixels. Each step paints into a new ARGB32 surface that first has to
 * pass the pixel budget. It replaces fill.surface only on success, so on any failure
 * PrepareTileFill returns false.
 */
#include "tile_surface.h"

#include <algorithm>
#include <cmath>

namespace kx::maker {
namespace {

// Sides of a derived surface are kept below this many pixels.
constexpr double kMaxSide = 8192;

// Boxes equal within 1e-6 units count as the same, so a viewbox that matches the source up to
// rounding is not repainted.
bool Same(const Rect& a, const Rect& b) {
  constexpr double e = 1e-6;
  return std::fabs(a.x0 - b.x0) < e && std::fabs(a.y0 - b.y0) < e && std::fabs(a.x1 - b.x1) < e &&
         std::fabs(a.y1 - b.y1) < e;
}

// Paints `from` into a new surface through `m` (new surface pixels to `from` pixels) with
// `extend`, `alpha` and cairo's filter for the scale.
ImagePtr Repaint(const ImageSurface& from, int width, int height, const cairo_matrix_t& m,
                 cairo_extend_t extend, double alpha, const PixelBudget& budget) {
  ImagePtr out = NewSurface(width, height, budget);
  if (!out) return nullptr;
  cairo_t* cr = cairo_create(out->surface);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(from.surface);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, extend);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pattern);
  // The status is read before the context is destroyed; a failed paint drops the new surface and
  // returns null.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(out->surface);
  return ok ? out : nullptr;
}

// The viewbox of the content at the content's own pixel density (at most kMaxSide a side).
bool CutViewbox(TileFill& fill, const PixelBudget& budget) {
  const ImageSurface& image = *fill.surface;
  const Rect &s = fill.source, &vb = fill.viewbox;
  // Example: a 200-pixel-wide image over source x 0..100 has perUnitX 2. A viewbox x 25..75 gives
  // width round(50 × 2) = 100, and the matrix sends new pixel 0 to unit 25 and then to content
  // pixel 50.
  const double perUnitX = image.width() / (s.x1 - s.x0), perUnitY = image.height() / (s.y1 - s.y0);
  const int width =
      static_cast<int>(std::clamp(std::round((vb.x1 - vb.x0) * perUnitX), 1.0, kMaxSide));
  const int height =
      static_cast<int>(std::clamp(std::round((vb.y1 - vb.y0) * perUnitY), 1.0, kMaxSide));
  // New pixels to viewbox units to content pixels.
  const Matrix m = Then(Then(Matrix::Scale((vb.x1 - vb.x0) / width, (vb.y1 - vb.y0) / height),
                             Matrix::Translate(vb.x0 - s.x0, vb.y0 - s.y0)),
                        Matrix::Scale(perUnitX, perUnitY));
  ImagePtr cut = Repaint(image, width, height, m.ToCairo(), CAIRO_EXTEND_NONE, 1, budget);
  if (!cut) return false;
  fill.surface = std::move(cut);
  fill.source = vb;
  return true;
}

// The tile beside its mirror image, across (FlipX) or down (FlipY).
bool Mirror(TileFill& fill, bool across, const PixelBudget& budget) {
  const ImageSurface& tile = *fill.surface;
  const int w = tile.width(), h = tile.height();
  ImagePtr pair = NewSurface(across ? 2 * w : w, across ? h : 2 * h, budget);
  if (!pair) return false;
  cairo_t* cr = cairo_create(pair->surface);
  cairo_set_source_surface(cr, tile.surface, 0, 0);
  cairo_paint(cr);
  if (across) {
    // x becomes 2w − x, so the second paint lands mirrored in columns w..2w.
    cairo_matrix_t flip = {-1, 0, 0, 1, 2.0 * w, 0};
    cairo_transform(cr, &flip);
  } else {
    cairo_matrix_t flip = {1, 0, 0, -1, 0, 2.0 * h};
    cairo_transform(cr, &flip);
  }
  cairo_set_source_surface(cr, tile.surface, 0, 0);
  cairo_paint(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(pair->surface);
  if (!ok) return false;
  fill.surface = std::move(pair);
  Rect& s = fill.source;
  // The source box doubles along the mirrored axis, keeping the same units per pixel as the single
  // tile.
  if (across)
    s.x1 = s.x0 + 2 * (s.x1 - s.x0);
  else
    s.y1 = s.y0 + 2 * (s.y1 - s.y0);
  return true;
}

bool Fade(TileFill& fill, double opacity, const PixelBudget& budget) {
  const ImageSurface& image = *fill.surface;
  const cairo_matrix_t identity = {1, 0, 0, 1, 0, 0};
  ImagePtr faded =
      Repaint(image, image.width(), image.height(), identity, CAIRO_EXTEND_NONE, opacity, budget);
  if (!faded) return false;
  fill.surface = std::move(faded);
  return true;
}

}  // namespace

ImagePtr NewSurface(int width, int height, const PixelBudget& budget) {
  // The pixel count is multiplied in 64 bits, and the budget is asked before cairo allocates
  // anything.
  if (width <= 0 || height <= 0 || !budget(uint64_t(width) * uint64_t(height))) return nullptr;
  auto image = std::make_shared<ImageSurface>(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  return cairo_surface_status(image->surface) == CAIRO_STATUS_SUCCESS ? image : nullptr;
}

bool PrepareTileFill(TileFill& fill, double opacity, const PixelBudget& budget) {
  if (!fill.surface || TooThin(fill.viewbox)) return false;
  // Only a tiled fill is cut to its viewbox; with TileMode::kNone the content is kept whole.
  if (fill.mode != TileMode::kNone && !Same(fill.viewbox, fill.source) && !CutViewbox(fill, budget))
    return false;
  // FlipXY gets no mirrored pair here; only FlipX and FlipY double the tile.
  if ((fill.mode == TileMode::kFlipX || fill.mode == TileMode::kFlipY) &&
      !Mirror(fill, fill.mode == TileMode::kFlipX, budget))
    return false;
  // Full opacity needs no repaint.
  return opacity >= 1 || Fade(fill, opacity, budget);
}

}  // namespace kx::maker
