/*
 * Turns a printable area given in microns into XPS markup in page units. AppendClipCanvasStart
 * writes a Canvas start tag whose Clip is the area's rectangle, and leaves that Canvas open for
 * the caller to close. AppendCutOutPath writes a Path of twelve strokes inset from the same
 * rectangle.
 */
#include "cut_out_marks.h"

namespace kx {
namespace {

// 25400 microns per inch over 96 page units per inch; an origin of 215900 microns is about 816
// page units.
constexpr float kMicronsPerPageUnit = 264.58f;
constexpr double kStrokeThickness = 0.32;
constexpr float kInset = 0.64f;

// The area in page units.
struct Area {
  float x, y, width, height;
};

Area InPageUnits(const ImageableAreaSettings& area) {
  return {area.originWidth / kMicronsPerPageUnit, area.originHeight / kMicronsPerPageUnit,
          area.extentWidth / kMicronsPerPageUnit, area.extentHeight / kMicronsPerPageUnit};
}

void AppendStroke(TextBuffer& out, const WCHAR* format, float x, float y, float length) {
  TextBuffer stroke;
  // Formats into a scratch buffer before appending, as every writer here does.
  stroke.Format(format, x, y, length);
  out.Append(stroke.View());
}

void AppendVertical(TextBuffer& out, float x, float y, float length) {
  AppendStroke(out, u"M %.2f,%.2f v %.2f ", x, y, length);
}

void AppendHorizontal(TextBuffer& out, float x, float y, float length) {
  AppendStroke(out, u"M %.2f,%.2f h %.2f ", x, y, length);
}

}  // namespace

void AppendClipCanvasStart(TextBuffer& out, const ImageableAreaSettings& area) {
  const Area a = InPageUnits(area);
  TextBuffer clip;
  // The minus signs are literal, so the width and height must be positive for the rectangle to
  // close back at its start.
  clip.Format(u"M %.2f,%.2f h %.2f v %.2f h -%.2f v -%.2f z", a.x, a.y, a.width, a.height, a.width,
              a.height);
  out.Append(u"<Canvas Clip=\"");
  out.Append(clip.View());
  out.Append(u"\" >");
}

void AppendCutOutPath(TextBuffer& out, const ImageableAreaSettings& area) {
  const Area a = InPageUnits(area);
  const float x0 = a.x + kInset;
  const float y0 = a.y + kInset;
  // With an area of 816 by 1056 units at 0,0: x0 and y0 are 0.64, w is 814.72, h is 1054.72, th is
  // about 54.31 and tv about 70.31.
  const float w = a.width - 2 * kInset;
  const float h = a.height - 2 * kInset;
  const float tv = h / 15;
  const float th = w / 15;
  const float x1 = w + x0;
  const float y1 = h + y0;
  // Starting half a stroke before the edge's centre centres the stroke on it. With the numbers
  // above, xm is about 380.84 and its stroke ends near 435.16, centred on 408.
  const float ym = h * 0.5f + y0 - tv * 0.5f;
  const float xm = w * 0.5f + x0 - th * 0.5f;

  TextBuffer start;
  start.Format(u"<Path Stroke=\"#000000\" StrokeThickness=\"%.2f\" Data=\"", kStrokeThickness);
  out.Append(start.View());
  // Corners: an L at each, its arms along the two edges that meet there.
  AppendVertical(out, x0, y0, tv);
  AppendHorizontal(out, x0, y0, th);
  // Marks at the right or bottom edge get negative lengths, so their arms run back inside the
  // area.
  AppendVertical(out, x1, y0, tv);
  AppendHorizontal(out, x1, y0, -th);
  AppendVertical(out, x0, y1, -tv);
  AppendHorizontal(out, x0, y1, th);
  AppendVertical(out, x1, y1, -tv);
  AppendHorizontal(out, x1, y1, -th);
  // Edge middles: a stroke centred on each edge.
  AppendVertical(out, x0, ym, tv);
  AppendVertical(out, x1, ym, tv);
  AppendHorizontal(out, xm, y0, th);
  AppendHorizontal(out, xm, y1, th);
  out.Append(u"\" />");
}

}  // namespace kx
