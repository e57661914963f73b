// A page as a list of drawing operations in device space (pixels of the whole page raster),
// each with the device box it can touch, so that a band renders only what reaches it. Canvases
// that clip, fade or mask become a group (begin ... end); all other transforms are folded into
// the operations' own matrices.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "brush.h"
#include "geometry.h"
#include "glyph_run.h"
#include "matrix.h"

namespace kx::maker {

enum class LineCap : uint8_t { kFlat, kRound, kSquare, kTriangle };

struct StrokeStyle {
  double thickness = 1;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  // Solid strokes whose ends differ or are triangles: stroked flat, the caps drawn as shapes.
  bool capShapes = false;
  LineCap startCap = LineCap::kFlat;
  LineCap endCap = LineCap::kFlat;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  double miterLimit = 10;
  std::vector<double> dashes;  // in user units (already times the thickness)
  double dashOffset = 0;
};

struct DeviceBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1)
  bool Misses(int top, int bottom) const { return y1 <= top || y0 >= bottom || x1 <= x0; }
  bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
};

struct DrawOp {
  enum class Type : uint8_t { kPath, kBeginGroup, kEndGroup };
  Type type = Type::kPath;
  bool aliased = false;
  double opacity = 1;
  DeviceBox box;
  uint32_t end = 0;  // kBeginGroup: index of its kEndGroup
  Matrix ctm;        // element space to device space
  GeometryPtr geometry;
  BrushPtr fill;
  BrushPtr stroke;
  std::shared_ptr<const StrokeStyle> strokeStyle;
  GeometryPtr clip;  // in element space
  BrushPtr mask;     // OpacityMask
  // Glyphs: where each glyph lands, to draw them from masks where that looks the same.
  std::shared_ptr<const GlyphPlacement> glyphs;
};

struct DisplayList {
  std::vector<DrawOp> ops;
  DeviceBox page;  // the page's own area on the raster: nothing is drawn outside it
};

// Renders the operations that reach rows [top, top + rows) into `cr`, whose target is the band
// (row `top` of the page at its row 0), already cleared to white.
void RenderBand(const DisplayList& list, cairo_t* cr, int top, int rows);

// The part of rows [top, top + rows) that the page's operations can touch, cut to the page:
// empty when the band is bare paper. Outside it, a rendered band stays as cleared.
DeviceBox ReachOf(const DisplayList& list, int top, int rows);

// Renders every operation of the list into `cr`, `base` taking the list's space to the
// target's (a visual drawn into a tile).
void RenderList(const DisplayList& list, cairo_t* cr, const Matrix& base);

// The device box of a device-space rectangle, widened by a pixel for anti-aliasing and cut to
// `limit`.
DeviceBox BoxOf(const Rect& device, const DeviceBox& limit);

}  // namespace kx::maker
