/*
 * Maps the local names of markup elements and attributes to the Element and Attr enums through two
 * hash tables, so callers can switch on a small enum instead of comparing strings. Each table is a
 * function-local static, built on the first call and reused after; its keys are views of string
 * literals, which live for the whole program. A name missing from a table gives kUnknown or kNone,
 * which callers read as something to skip.
 */
#include "markup_names.h"

#include <string_view>
#include <unordered_map>

namespace kx::maker {

// Matching is exact and case-sensitive: "path" or "x:Path" gives kUnknown, so any prefix must be
// cut off before the call.
Element ElementOf(std::string_view name) {
  // Built once; C++ makes the first-call initialisation of a local static run only once even when
  // threads race.
  static const std::unordered_map<std::string_view, Element> kElements = {
      {"FixedPage", Element::kFixedPage},
      {"Canvas", Element::kCanvas},
      {"Path", Element::kPath},
      {"Glyphs", Element::kGlyphs},
      {"SolidColorBrush", Element::kSolidColorBrush},
      {"LinearGradientBrush", Element::kLinearGradientBrush},
      {"RadialGradientBrush", Element::kRadialGradientBrush},
      {"ImageBrush", Element::kImageBrush},
      {"VisualBrush", Element::kVisualBrush},
      {"GradientStop", Element::kGradientStop},
      {"MatrixTransform", Element::kMatrixTransform},
      {"PathGeometry", Element::kPathGeometry},
      {"PathFigure", Element::kPathFigure},
      {"ArcSegment", Element::kArcSegment},
      {"PolyLineSegment", Element::kPolyLineSegment},
      {"PolyBezierSegment", Element::kPolyBezierSegment},
      {"PolyQuadraticBezierSegment", Element::kPolyQuadraticBezierSegment},
      {"ResourceDictionary", Element::kResourceDictionary},
      {"AlternateContent", Element::kAlternateContent},
      {"Choice", Element::kChoice},
      {"Fallback", Element::kFallback},
  };
  // The lookup takes the view as it is and copies nothing from it.
  const auto it = kElements.find(name);
  return it == kElements.end() ? Element::kUnknown : it->second;
}

// Only whole keys match: "Path.Fill" passed whole gives kNone, so a property element's name must
// be cut to "Fill" first. "RenderOptions.EdgeMode" is the one key with a dot, and it is matched
// whole.
Attr AttrOf(std::string_view name) {
  // No key maps to kCount or kNone, so a found attribute is always below kAttrCount.
  static const std::unordered_map<std::string_view, Attr> kAttrs = {
      {"Width", Attr::kWidth},
      {"Height", Attr::kHeight},
      {"RenderTransform", Attr::kRenderTransform},
      {"Clip", Attr::kClip},
      {"Opacity", Attr::kOpacity},
      {"OpacityMask", Attr::kOpacityMask},
      {"Data", Attr::kData},
      {"Fill", Attr::kFill},
      {"Stroke", Attr::kStroke},
      {"StrokeThickness", Attr::kStrokeThickness},
      {"StrokeDashArray", Attr::kStrokeDashArray},
      {"StrokeDashCap", Attr::kStrokeDashCap},
      {"StrokeDashOffset", Attr::kStrokeDashOffset},
      {"StrokeStartLineCap", Attr::kStrokeStartLineCap},
      {"StrokeEndLineCap", Attr::kStrokeEndLineCap},
      {"StrokeLineJoin", Attr::kStrokeLineJoin},
      {"StrokeMiterLimit", Attr::kStrokeMiterLimit},
      {"Key", Attr::kKey},
      {"Color", Attr::kColor},
      {"StartPoint", Attr::kStartPoint},
      {"EndPoint", Attr::kEndPoint},
      {"Center", Attr::kCenter},
      {"GradientOrigin", Attr::kGradientOrigin},
      {"RadiusX", Attr::kRadiusX},
      {"RadiusY", Attr::kRadiusY},
      {"SpreadMethod", Attr::kSpreadMethod},
      {"ColorInterpolationMode", Attr::kColorInterpolationMode},
      {"Transform", Attr::kTransform},
      {"Offset", Attr::kOffset},
      {"Matrix", Attr::kMatrix},
      {"FillRule", Attr::kFillRule},
      {"Figures", Attr::kFigures},
      {"IsClosed", Attr::kIsClosed},
      {"IsFilled", Attr::kIsFilled},
      {"IsStroked", Attr::kIsStroked},
      {"Points", Attr::kPoints},
      {"Point", Attr::kPoint},
      {"Size", Attr::kSize},
      {"RotationAngle", Attr::kRotationAngle},
      {"IsLargeArc", Attr::kIsLargeArc},
      {"SweepDirection", Attr::kSweepDirection},
      {"Source", Attr::kSource},
      {"RenderOptions.EdgeMode", Attr::kEdgeMode},
      {"FontUri", Attr::kFontUri},
      {"FontRenderingEmSize", Attr::kFontRenderingEmSize},
      {"OriginX", Attr::kOriginX},
      {"OriginY", Attr::kOriginY},
      {"Indices", Attr::kIndices},
      {"UnicodeString", Attr::kUnicodeString},
      {"IsSideways", Attr::kIsSideways},
      {"BidiLevel", Attr::kBidiLevel},
      {"StyleSimulations", Attr::kStyleSimulations},
      {"ImageSource", Attr::kImageSource},
      {"Viewbox", Attr::kViewbox},
      {"Viewport", Attr::kViewport},
      {"ViewboxUnits", Attr::kViewboxUnits},
      {"ViewportUnits", Attr::kViewportUnits},
      {"TileMode", Attr::kTileMode},
      {"GradientStops", Attr::kGradientStops},
      {"Resources", Attr::kResources},
      {"Visual", Attr::kVisual},
  };
  // kNone is 0xFF, past bit 63, so a caller keeping attributes in a 64-bit mask must test for
  // kNone before shifting by the value.
  const auto it = kAttrs.find(name);
  return it == kAttrs.end() ? Attr::kNone : it->second;
}

}  // namespace kx::maker
