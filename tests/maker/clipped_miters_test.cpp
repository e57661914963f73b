// Miters cut at the limit: which joins get a shape, and how far it reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "clipped_miters.h"

namespace kx::maker {
namespace {

Geometry Figures(const char* data) {
  Geometry g;
  EXPECT_TRUE(ParseAbbreviatedGeometry(data, &g)) << data;
  return g;
}

TEST(ClippedMiters, OneShapePerJoinOverTheLimit) {
  struct Case {
    const char* data;
    double limit;
    long shapes;
  };
  const Case cases[] = {
      {"M 0,0 L 10,0 L 10,10", 1, 1},  // a right angle's miter is 1.41 half widths
      {"M 0,0 L 10,0 L 10,10", 1.5, 0},
      {"M 0,0 L 10,0 L 20,0", 1, 0},  // straight on: no join to speak of
      {"M 0,0 L 100,0 L 0,5", 10, 1},
      {"M 0,0 L 100,0 L 0,0", 10, 1},  // turned right back
      // Closed: the joins at the closing line and at the start too.
      {"M 0,0 L 100,0 L 0,5 Z", 2, 1},
      {"M 0,0 L 100,0 L 0,5 Z", 1, 3},
      {"M 0,0 L 100,0 L 0,5 L 0,0 Z", 1, 3},
      // Curves join by their end directions.
      {"M 0,0 C 50,0 100,0 100,0 L 0,5", 10, 1},
      {"M 0,0 C 50,0 50,50 0,50 L 100,50", 10, 1},
  };
  for (const Case& c : cases) {
    Geometry out;
    EXPECT_EQ(AddClippedMiters(Figures(c.data), 2, c.limit, true, &out), c.shapes > 0) << c.data;
    EXPECT_EQ(std::count(out.ops.begin(), out.ops.end(), Geometry::kMove), c.shapes) << c.data;
  }
  Geometry unstroked, out;
  GeometryBuilder b(&unstroked);
  b.MoveTo({0, 0});
  b.LineTo({10, 0}, false);
  b.LineTo({10, 10});
  EXPECT_FALSE(AddClippedMiters(unstroked, 2, 1, true, &out));
}

TEST(ClippedMiters, ShapeReachesTheLimitAlongTheMiter) {
  // A right angle at (10,0), 2 wide, limit 1: cut one unit out along the diagonal, between
  // the bevel's ends (10,-1) and (11,0).
  Geometry out;
  ASSERT_TRUE(AddClippedMiters(Figures("M 0,0 L 10,0 L 10,10"), 2, 1, false, &out));
  ASSERT_EQ(out.points.size(), 4u);  // without the corner: the bevel is the stroke's
  const double s = std::sqrt(0.5);
  double reach = 0;
  for (const Point& p : out.points) reach = std::max(reach, (p.x - 10) * s - p.y * s);
  EXPECT_NEAR(reach, 1, 1e-9);
  const Rect box = out.Bounds();
  EXPECT_NEAR(box.x0, 10, 1e-9);
  EXPECT_NEAR(box.y0, -1, 1e-9);
  EXPECT_NEAR(box.x1, 11, 1e-9);
  EXPECT_NEAR(box.y1, 0, 1e-9);
  // A very sharp corner reaches the limit (10 half widths), not the whole miter's 20.
  Geometry sharp;
  ASSERT_TRUE(AddClippedMiters(Figures("M 0,0 L 100,0 L 0,10"), 2, 10, true, &sharp));
  EXPECT_NEAR(sharp.Bounds().x1, 100 + 10 * std::cos(std::atan2(10.0, 100.0) / 2) - 0.1, 0.2);
}

}  // namespace
}  // namespace kx::maker
