// Colours, numbers, matrices, page placement and band sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "brush.h"
#include "color.h"
#include "markup_numbers.h"
#include "page_output.h"
#include "page_placement.h"

namespace kx::maker {
namespace {

TEST(Colors, EverySyntax) {
  struct Case {
    const char* text;
    Rgba expected;
  };
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {"#80FF0000", {1, 0, 0, 128 / 255.0}},
      {"#0F0", {0, 1, 0, 1}},
      {"#80F0", {0, 1, 0, 136 / 255.0}},
      {" #ff00ff ", {1, 0, 1, 1}},
      // scRGB is linear light: 0.2 is sRGB 0.4845; alpha first, not converted; clamped.
      {"sc#0.5,0.2,1,2", {0.4845, 1, 1, 0.5}},
      {"sc#1,0,0", {1, 0, 0, 1}},
      // Without the profile the channel count decides: gray, RGB, CMYK.
      {"ContextColor /p.icc 1,0.5", {0.5, 0.5, 0.5, 1}},
      {"ContextColor /p.icc 0.5,1,0,0", {1, 0, 0, 0.5}},
      {"ContextColor /p.icc 1,0,1,1,0", {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Rgba got;
    ASSERT_TRUE(ParseColor(c.text, &got)) << c.text;
    EXPECT_NEAR(got.r, c.expected.r, 1e-3) << c.text;
    EXPECT_NEAR(got.g, c.expected.g, 1e-3) << c.text;
    EXPECT_NEAR(got.b, c.expected.b, 1e-3) << c.text;
    EXPECT_NEAR(got.a, c.expected.a, 1e-3) << c.text;
  }
  for (const char* bad : {"", "#12345", "#GG0000", "red", "sc#1,2", "ContextColor 1,0",
                          "ContextColor /p.icc 1,0,0"}) {
    Rgba got;
    EXPECT_FALSE(ParseColor(bad, &got)) << bad;
  }
}

TEST(Numbers, ListsPointsAndMatrices) {
  double v[3];
  EXPECT_EQ(ParseNumberList("1, 2 ,3", v, 3), 3u);
  EXPECT_EQ(ParseNumberList("1 2 3 4", v, 3), 4u);  // more than room
  EXPECT_EQ(ParseNumberList("1 x", v, 3), 4u);      // something else follows
  EXPECT_EQ(ParseNumberList("1 inf", v, 3), 4u);
  double one = 0;
  EXPECT_FALSE(ParseNumber("nan", &one));
  EXPECT_TRUE(ParseNumber("+1.5E2", &one));
  EXPECT_EQ(one, 150);
  Matrix m;
  EXPECT_TRUE(ParseMatrix("1,2,3,4,5,6", &m));
  EXPECT_EQ(m.dy, 6);
  EXPECT_FALSE(ParseMatrix("1,2,3,4,5", &m));
}

TEST(Matrices, ChildTransformAppliesFirst) {
  const Matrix child = Matrix::Translate(10, 0);
  const Matrix parent = Matrix::Scale(2, 3);
  const Point p = Then(child, parent).Apply(Point{1, 1});
  EXPECT_EQ(p.x, 22);
  EXPECT_EQ(p.y, 3);
  const Matrix m{0, 1, -1, 0, 5, 7};
  const Point back = m.Inverse().Apply(m.Apply(Point{3, 4}));
  EXPECT_NEAR(back.x, 3, 1e-12);
  EXPECT_NEAR(back.y, 4, 1e-12);
}

TEST(Placement, RotationCodesAndAutoRotation) {
  // A4 portrait media at 96 dpi: one page unit is one pixel.
  constexpr double kW = 793.7, kH = 1122.5, kMW = 210000, kMH = 297000;
  struct Case {
    double w, h;
    int code;
    int rotation;
    Point topLeftGoesTo;  // where the page's (0,0) lands
  };
  const Case cases[] = {
      {kW, kH, 2, 0, {0, 0}},
      {kW, kH, 4, 180, {kW, kH}},
      // Landscape pages with the landscape rotation: a quarter turn onto the portrait sheet.
      {kH, kW, 5, 270, {0, kH}},
      {kH, kW, 3, 90, {kW, 0}},
      // A landscape page in a portrait job is turned too, as printers auto-rotate.
      {kH, kW, 2, 270, {0, kH}},
      // A portrait page with a quarter-turn code already fits: printed upright.
      {kW, kH, 5, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const Placement p = PlacePage(c.w, c.h, kMW, kMH, c.code, 96, 96);
    EXPECT_EQ(p.rotation, c.rotation) << c.code;
    const Point at = p.pageToDevice.Apply(Point{0, 0});
    EXPECT_NEAR(at.x, c.topLeftGoesTo.x, 1e-9) << c.code;
    EXPECT_NEAR(at.y, c.topLeftGoesTo.y, 1e-9) << c.code;
    // The whole page lands on the media.
    const Rect r = p.pageToDevice.Apply(Rect{0, 0, c.w, c.h});
    EXPECT_NEAR(r.x0, 0, 1e-9);
    EXPECT_NEAR(r.y0, 0, 1e-9);
    EXPECT_NEAR(r.x1, kW, 1e-9);
    EXPECT_NEAR(r.y1, kH, 1e-9);
  }
  // Resolution per axis.
  const Point corner = PlacePage(96, 96, kMW, kMH, 2, 300, 600).pageToDevice.Apply(Point{96, 96});
  EXPECT_EQ(corner.x, 300);
  EXPECT_EQ(corner.y, 600);
}

TEST(Bands, RowsBoundedByTheBandBudget) {
  EXPECT_LE(BandRows(2480, 3507) * 2480u * 4u, kBandBytes);  // A4 at 300 dpi
  EXPECT_EQ(BandRows(19840, 28064), 16u);                    // at 2400 dpi the 16-row floor
  EXPECT_EQ(BandRows(100, 50), 50u);                         // a small page is one band
  EXPECT_EQ(BandRows(1u << 20, 5000), 16u);                  // very wide rasters still get 16 rows
}

TEST(GradientStops, SortedStablyAndCutToTheUnitRange) {
  const Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  const auto stops = NormaliseStops({{1.5, blue}, {0.5, red}, {0.5, green}, {-0.5, red}});
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[0].offset, 0);
  EXPECT_EQ(stops[1].color.r, 1);  // equal offsets keep their order: red, then green
  EXPECT_EQ(stops[2].color.g, 1);
  EXPECT_EQ(stops[3].offset, 1);
  EXPECT_NEAR(stops[3].color.b, 0.5, 1e-12);           // half-way from green (0.5) to blue (1.5)
  EXPECT_EQ(NormaliseStops({{0.3, red}}).size(), 2u);  // one stop: a solid colour
}

}  // namespace
}  // namespace kx::maker
