// Dashes cut into figures: where they fall, which are a figure's first and last, dashes through
// a closed figure's start, dots, and what is left to cairo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dashed_stroke.h"

namespace kx::maker {
namespace {

Geometry Figure(std::string_view data) {
  Geometry g;
  EXPECT_TRUE(ParseAbbreviatedGeometry(data, &g)) << data;
  return g;
}

// Each figure of a group as "x,y>x,y" (its first and last points, rounded), with "Z" when it
// is closed.
std::string Describe(const Geometry& g) {
  std::string out;
  std::size_t at = 0;
  Point first, last;
  auto point = [](Point p) {
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
  };
  auto flush = [&](const char* end) {
    if (!out.empty() && out.back() != ' ') out += point(first) + ">" + point(last) + end + " ";
  };
  for (uint8_t op : g.ops) {
    const int kind = op & Geometry::kKind;
    if (kind == Geometry::kMove) {
      flush("");
      out += "|";
      first = last = g.points[at++];
    } else if (kind == Geometry::kClose) {
      flush("Z");
    } else {
      at += kind == Geometry::kCurve ? 3 : 1;
      last = g.points[at - 1];
    }
  }
  flush("");
  return out;
}

struct DashCase {
  const char* what;
  const char* data;
  std::vector<double> dashes;
  double offset;
  // The groups: dashes between others, first dashes, last dashes, dashes both first and last.
  const char* middle;
  const char* first;
  const char* last;
  const char* only;
};

TEST(DashFigures, DashesByTheCapsTheirEndsTake) {
  const DashCase cases[] = {
      {"open line",
       "M 0,0 L 100,0",
       {10, 10},
       0,
       "|20,0>30,0 |40,0>50,0 |60,0>70,0 ",
       "|0,0>10,0 ",
       "|80,0>90,0 ",
       ""},
      // The last dash takes the end cap though the line ends in a gap.
      {"offset into the pattern",
       "M 0,0 L 95,0",
       {10, 10},
       5,
       "|15,0>25,0 |35,0>45,0 |55,0>65,0 ",
       "|0,0>5,0 ",
       "|75,0>85,0 ",
       ""},
      {"around a corner",
       "M 0,0 L 20,0 L 20,20",
       {30, 5},
       0,
       "",
       "|0,0>20,10 ",
       "|20,15>20,20 ",
       ""},
      {"one dash per figure",
       "M 0,0 L 10,0 M 0,10 L 10,10",
       {30, 5},
       0,
       "",
       "",
       "",
       "|0,0>10,0 |0,10>10,10 "},
      // Closed figures have no line caps; a dash through the start is one dash.
      {"closed, ends in a gap",
       "M 0,0 h 40 v 40 h -40 z",
       {30, 10},
       0,
       "|40,0>40,30 |40,40>10,40 |0,40>0,10 |0,0>30,0 ",
       "",
       "",
       ""},
      {"closed, dash through the start",
       "M 0,0 h 40 v 40 h -40 z",
       {30, 10},
       10,
       "|30,0>40,20 |40,30>20,40 |10,40>0,20 |0,10>20,0 ",
       "",
       "",
       ""},
      {"closed, never off", "M 0,0 h 40 v 40 h -40 z", {500, 10}, 0, "|0,0>0,0Z ", "", "", ""},
      // Dashes of no length become dots a tenth long, along the line.
      {"dots", "M 0,0 L 0,50", {0, 20}, 0, "|0,20>0,20 ", "|0,0>0,0 ", "|0,40>0,40 ", ""},
  };
  for (const DashCase& c : cases) {
    DashedFigures out;
    ASSERT_TRUE(DashFigures(Figure(c.data), c.dashes, c.offset, 0.1, 0.1, &out)) << c.what;
    EXPECT_EQ(Describe(out.byEnds[0]), c.middle) << c.what;
    EXPECT_EQ(Describe(out.byEnds[DashedFigures::kFirstDash]), c.first) << c.what;
    EXPECT_EQ(Describe(out.byEnds[DashedFigures::kLastDash]), c.last) << c.what;
    EXPECT_EQ(Describe(out.byEnds[DashedFigures::kFirstDash | DashedFigures::kLastDash]), c.only)
        << c.what;
  }
}

TEST(DashFigures, CurvesAreFollowedAlongTheirLength) {
  // A half circle of radius 50 (length 157): dashes of 10 every 20 reach round it, ending on it.
  DashedFigures out;
  ASSERT_TRUE(DashFigures(Figure("M 0,0 A 50,50 0 0 1 100,0"), std::vector<double>{10, 10}, 0, 0.01,
                          0, &out));
  const auto& middle = out.byEnds[0].ops;  // 8 dashes: the first, six, the last
  EXPECT_EQ(std::count(middle.begin(), middle.end(), Geometry::kMove), 6);
  const Geometry& last = out.byEnds[DashedFigures::kLastDash];
  ASSERT_FALSE(last.points.empty());
  for (const Point& p : out.byEnds[0].points) EXPECT_NEAR(std::hypot(p.x - 50, p.y), 50, 0.02);
  // The last one runs from 140 to 150, 3 radians round from the start.
  EXPECT_NEAR(last.points.back().x, 50 + 50 * std::cos(M_PI + 3), 0.1);
  EXPECT_NEAR(last.points.back().y, 50 * std::sin(M_PI + 3), 0.1);
}

TEST(DashFigures, LeftToCairo) {
  DashedFigures out;
  // Segments left out of the stroke; more dashes than kMaxDashes; no dash pattern to walk.
  Geometry unstroked;
  GeometryBuilder b(&unstroked);
  b.MoveTo({0, 0});
  b.LineTo({10, 0}, false);
  EXPECT_FALSE(DashFigures(unstroked, std::vector<double>{1, 1}, 0, 0.1, 0, &out));
  EXPECT_FALSE(
      DashFigures(Figure("M 0,0 L 1000000,0"), std::vector<double>{1, 1}, 0, 0.1, 0, &out));
  EXPECT_FALSE(DashFigures(Figure("M 0,0 L 10,0"), std::vector<double>{0, 0}, 0, 0.1, 0, &out));
  // Dashes too short to get anywhere along the figure in doubles (and dropped, as flat dots).
  EXPECT_FALSE(
      DashFigures(Figure("M 0,0 L 1000,0"), std::vector<double>{1e-300, 1e-300}, 0, 0.1, 0, &out));
  EXPECT_FALSE(DashFigures(Figure("M 0,0 L 10,0"), std::vector<double>{1}, 0, 0.1, 0, &out));
}

}  // namespace
}  // namespace kx::maker
