// Markup read as the reference renderers read it, checked at single pixels of the rendered
// page: fill rules of figure text, degenerate gradients, mask and stroke values that draw
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "markup_events.h"
#include "page_builder.h"

namespace kx::maker {
namespace {

using test::FeedMarkup;
using test::Page;

constexpr int kSide = 96;  // a 96 × 96 page at 96 dpi: page units are pixels

// An inch square at 96 dpi.
PageDevice InchAt96() {
  PageDevice device;
  device.set = true;
  device.mediaWidth = device.mediaHeight = 25400;
  device.resolutionX = device.resolutionY = 96;
  return device;
}

// The page's pixels as 0xRRGGBB on white paper.
std::vector<uint32_t> Render(const std::string& body) {
  PageBuilder page(InchAt96());
  EXPECT_TRUE(FeedMarkup(page, Page(body))) << page.error();
  return test::RenderPixels(page.list(), kSide, kSide);
}

struct PixelCase {
  const char* what;
  std::string body;
  int x, y;
  uint32_t expected;
};

std::string Stops(const char* first, const char* last) {
  return std::string("<GradientStop Color=\"") + first + "\" Offset=\"0\"/><GradientStop Color=\"" +
         last + "\" Offset=\"1\"/>";
}

std::string RadialBox(const char* radii) {
  return "<Path Data=\"M 0,0 h 96 v 96 h -96 z\"><Path.Fill><RadialGradientBrush Center=\"48,48\""
         " GradientOrigin=\"48,48\" " +
         std::string(radii) + "><RadialGradientBrush.GradientStops>" +
         Stops("#FFFF0000", "#FF0000FF") +
         "</RadialGradientBrush.GradientStops></RadialGradientBrush></Path.Fill></Path>";
}

std::string NestedSquares(const char* geometryAttributes) {
  return "<Path Fill=\"#FF000000\"><Path.Data><PathGeometry " + std::string(geometryAttributes) +
         "/></Path.Data></Path>";
}

constexpr const char* kSquares = "M 8,8 h 80 v 80 h -80 z M 28,28 h 40 v 40 h -40 z";

// Dashes of 16 with gaps of 8 from x 20 to 76: the last ends at 76 with the line.
const std::string kRoundDashes =
    "<Path Data=\"M 20,48 L 76,48\" Stroke=\"#FF000000\" StrokeThickness=\"8\""
    " StrokeDashArray=\"2 1\" StrokeDashCap=\"Round\"/>";
const std::string kTriangleDashes =
    "<Path Data=\"M 20,48 L 76,48\" Stroke=\"#FF000000\" StrokeThickness=\"8\""
    " StrokeDashArray=\"2 1\" StrokeDashCap=\"Triangle\"/>";

const std::string kSharpCorner =
    "<Path Data=\"M 0,40 L 80,48 L 0,56\" Stroke=\"#FF000000\" StrokeThickness=\"8\""
    " StrokeMiterLimit=\"2\"/>";

TEST(MarkupReading, PixelsWhereTheReferenceRenderersPutThem) {
  const PixelCase cases[] = {
      // The fill rule of figure text: FillRule, unless the text starts with F0 or F1.
      {"even-odd by default", NestedSquares(("Figures=\"" + std::string(kSquares) + "\"").c_str()),
       48, 48, 0xFFFFFF},
      {"FillRule attribute",
       NestedSquares(("FillRule=\"NonZero\" Figures=\"" + std::string(kSquares) + "\"").c_str()),
       48, 48, 0x000000},
      {"F1 over EvenOdd",
       NestedSquares(("FillRule=\"EvenOdd\" Figures=\"F1 " + std::string(kSquares) + "\"").c_str()),
       48, 48, 0x000000},
      {"F0 over NonZero",
       NestedSquares(("FillRule=\"NonZero\" Figures=\"F0 " + std::string(kSquares) + "\"").c_str()),
       48, 48, 0xFFFFFF},
      // A radial gradient without area: the last stop's colour everywhere.
      {"radius 0", RadialBox("RadiusX=\"0\" RadiusY=\"30\""), 48, 48, 0x0000FF},
      {"radii 0", RadialBox("RadiusX=\"0\" RadiusY=\"0\" SpreadMethod=\"Reflect\""), 5, 90,
       0x0000FF},
      {"radius unreadable", RadialBox("RadiusX=\"wide\" RadiusY=\"30\""), 48, 48, 0x0000FF},
      // Flattened beyond what a double holds: drawn so, not refused by cairo with the page.
      {"radii 1e300 by 1e-300", RadialBox("RadiusX=\"1e300\" RadiusY=\"1e-300\""), 48, 48,
       0x0000FF},
      // An OpacityMask attribute takes a resource, not a colour: a colour there masks nothing.
      {"colour as mask",
       "<Path Data=\"M 0,0 h 96 v 96 h -96 z\" Fill=\"#FF00FF00\" OpacityMask=\"#00000000\"/>", 48,
       48, 0x00FF00},
      {"resource as mask",
       "<Canvas><Canvas.Resources><ResourceDictionary><SolidColorBrush x:Key=\"clear\""
       " Color=\"#00000000\"/></ResourceDictionary></Canvas.Resources>"
       "<Path Data=\"M 0,0 h 96 v 96 h -96 z\" Fill=\"#FF00FF00\""
       " OpacityMask=\"{StaticResource clear}\"/></Canvas>",
       48, 48, 0xFFFFFF},
      // A negative thickness strokes nothing, as 0 does; a missing one is 1.
      {"negative thickness",
       "<Path Data=\"M 8,48 L 88,48\" Stroke=\"#FF000000\" StrokeThickness=\"-8\"/>", 48, 48,
       0xFFFFFF},
      {"zero thickness beside a fill",
       "<Path Data=\"M 8,8 h 80 v 80 h -80 z\" Fill=\"#FF0000FF\" Stroke=\"#FF000000\""
       " StrokeThickness=\"0\"/>",
       8, 48, 0x0000FF},
      {"default thickness", "<Path Data=\"M 8,48.5 L 88,48.5\" Stroke=\"#FF000000\"/>", 48, 48,
       0x000000},
      // Dashes take the dash cap, but the first dash starts and the last ends with the line's
      // own caps: flat here, before the first dash of 16 from x 20 and after the last one.
      {"dash cap between dashes", kRoundDashes, 38, 48, 0x000000},
      {"start cap before the first dash", kRoundDashes, 17, 48, 0xFFFFFF},
      {"end cap after the last dash", kRoundDashes, 78, 48, 0xFFFFFF},
      {"triangle dash caps", kTriangleDashes, 38, 47, 0x000000},
      {"beside a triangle's tip", kTriangleDashes, 39, 45, 0xFFFFFF},
      // A miter over its limit is cut at the limit times half the thickness from the corner
      // (x 88 here), not bevelled (at x 80.4).
      {"miter cut at the limit", kSharpCorner, 86, 48, 0x000000},
      {"beyond the cut", kSharpCorner, 89, 48, 0xFFFFFF},
  };
  for (const PixelCase& c : cases) {
    const std::vector<uint32_t> pixels = Render(c.body);
    EXPECT_EQ(pixels[static_cast<std::size_t>(c.y * kSide + c.x)], c.expected) << c.what;
  }
}

TEST(MarkupReading, TranslucentPathWithOwnDashesIsFadedAsAWhole) {
  // Fill and dash groups are separate operations: one group fades them together, so the fill
  // does not show through the stroke.
  PageBuilder page(InchAt96());
  ASSERT_TRUE(FeedMarkup(
      page, Page("<Path Data=\"M 10,10 h 70 v 70 h -70 z\" Fill=\"#FF0000FF\" Opacity=\"0.5\""
                 " Stroke=\"#FF000000\" StrokeThickness=\"8\" StrokeDashArray=\"2 1\""
                 " StrokeDashCap=\"Triangle\" Clip=\"M 0,0 h 50 v 96 h -50 z\"/>")));
  const auto& ops = page.list().ops;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].type, DrawOp::Type::kBeginGroup);
  EXPECT_EQ(ops[0].opacity, 0.5);
  EXPECT_TRUE(ops[0].clip);
  EXPECT_EQ(ops[0].end, 3u);
  EXPECT_TRUE(ops[1].fill && !ops[1].stroke && !ops[1].clip);
  EXPECT_EQ(ops[1].opacity, 1);
  EXPECT_TRUE(ops[2].stroke && !ops[2].fill);  // a closed figure: all dashes between others
  EXPECT_TRUE(ops[2].strokeStyle->capShapes);
  EXPECT_TRUE(ops[2].strokeStyle->dashes.empty());
  EXPECT_EQ(ops[3].type, DrawOp::Type::kEndGroup);
}

TEST(MarkupReading, StrokePiecesDrawTheSameInBandsOfAnyHeight) {
  // Cut dashes and miters, faded as a group, in bands that skip the group or cut through it.
  PageBuilder page(InchAt96());
  ASSERT_TRUE(FeedMarkup(
      page, Page("<Path Data=\"M 10,60 L 86,70 L 10,80\" Fill=\"#FF00FF00\" Stroke=\"#FF000000\""
                 " StrokeThickness=\"6\" StrokeMiterLimit=\"2\" StrokeDashArray=\"3 1\""
                 " StrokeDashCap=\"Triangle\" Opacity=\"0.6\"/>"
                 "<Path Data=\"M 10,10 L 86,20 L 10,30\" Stroke=\"#FF0000FF\" StrokeThickness=\"6\""
                 " StrokeMiterLimit=\"2\"/>")));
  ASSERT_EQ(page.list().ops.front().type, DrawOp::Type::kBeginGroup);
  const std::vector<uint32_t> whole = test::RenderPixels(page.list(), kSide, kSide);
  for (int bandRows : {1, 7, 50}) {
    cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, bandRows);
    std::vector<uint32_t> banded;
    for (int top = 0; top < kSide; top += bandRows) {
      cairo_t* cr = cairo_create(band);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      RenderBand(page.list(), cr, top, bandRows);
      cairo_destroy(cr);
      cairo_surface_flush(band);
      const int stride = cairo_image_surface_get_stride(band) / 4;
      const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(band));
      for (int y = 0; y < bandRows && top + y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) banded.push_back(data[y * stride + x] & 0xFFFFFF);
    }
    cairo_surface_destroy(band);
    EXPECT_EQ(banded, whole) << bandRows;
  }
}

}  // namespace
}  // namespace kx::maker
