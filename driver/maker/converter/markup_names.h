// The element and attribute names the converter acts on, looked up once per event in hash
// tables; everything else is skipped.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx::maker {

enum class Element : uint8_t {
  kUnknown,
  kFixedPage,
  kCanvas,
  kPath,
  kGlyphs,
  kSolidColorBrush,
  kLinearGradientBrush,
  kRadialGradientBrush,
  kImageBrush,
  kVisualBrush,
  kGradientStop,
  kMatrixTransform,
  kPathGeometry,
  kPathFigure,
  kArcSegment,
  kPolyLineSegment,
  kPolyBezierSegment,
  kPolyQuadraticBezierSegment,
  kResourceDictionary,
  kAlternateContent,
  kChoice,
  kFallback,
};

// Attributes, and the properties of property elements ("Path.Fill" is kFill).
enum class Attr : uint8_t {
  kWidth,
  kHeight,
  kRenderTransform,
  kClip,
  kOpacity,
  kOpacityMask,
  kData,
  kFill,
  kStroke,
  kStrokeThickness,
  kStrokeDashArray,
  kStrokeDashCap,
  kStrokeDashOffset,
  kStrokeStartLineCap,
  kStrokeEndLineCap,
  kStrokeLineJoin,
  kStrokeMiterLimit,
  kKey,
  kColor,
  kStartPoint,
  kEndPoint,
  kCenter,
  kGradientOrigin,
  kRadiusX,
  kRadiusY,
  kSpreadMethod,
  kColorInterpolationMode,
  kTransform,
  kOffset,
  kMatrix,
  kFillRule,
  kFigures,
  kIsClosed,
  kIsFilled,
  kIsStroked,
  kPoints,
  kPoint,
  kSize,
  kRotationAngle,
  kIsLargeArc,
  kSweepDirection,
  kSource,
  kEdgeMode,
  kFontUri,
  kFontRenderingEmSize,
  kOriginX,
  kOriginY,
  kIndices,
  kUnicodeString,
  kIsSideways,
  kBidiLevel,
  kStyleSimulations,
  kImageSource,
  kViewbox,
  kViewport,
  kViewboxUnits,
  kViewportUnits,
  kTileMode,
  kGradientStops,
  kResources,
  kVisual,
  kCount,
  kNone = 0xFF,
};
inline constexpr std::size_t kAttrCount = static_cast<std::size_t>(Attr::kCount);
static_assert(kAttrCount <= 64, "attributes are kept in 64-bit masks");

// By local name (the part after a prefix's colon).
Element ElementOf(std::string_view localName);
// By local name; "RenderOptions.EdgeMode" is kEdgeMode. kNone for the others.
Attr AttrOf(std::string_view name);

}  // namespace kx::maker
