// The abbreviated geometry syntax, figure markup building blocks and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry.h"

namespace kx::maker {
namespace {

// The geometry as text: one letter per op (M L C Z, lowercase when unfilled/unstroked) and its
// end point rounded.
std::string Describe(const Geometry& g) {
  std::string out;
  std::size_t at = 0;
  for (uint8_t op : g.ops) {
    const int kind = op & Geometry::kKind;
    const bool flagged = op & (Geometry::kUnfilled | Geometry::kUnstroked);
    const char* letters = flagged ? "mlcz" : "MLCZ";
    out += letters[kind];
    const int points = kind == Geometry::kCurve ? 3 : kind == Geometry::kClose ? 0 : 1;
    if (points) {
      const Point& p = g.points[at + points - 1];
      out += std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    }
    out += ' ';
    at += points;
  }
  return out;
}

struct SyntaxCase {
  const char* data;
  const char* expected;
  bool complete;
};

TEST(AbbreviatedGeometry, ReadsEveryCommandAbsoluteAndRelative) {
  const SyntaxCase cases[] = {
      {"M 10,20 L 30,40 Z", "M10,20 L30,40 Z ", true},
      {"m 10,20 l 5,5 h 10 v -5 H 0 V 0 z", "M10,20 L15,25 L25,25 L25,20 L0,20 L0,0 Z ", true},
      // Pairs after a move draw lines; a number repeats the last command.
      {"M 0,0 10,0 10,10 L 20,20 30,30", "M0,0 L10,0 L10,10 L20,20 L30,30 ", true},
      {"M0,0C10,0 10,10 0,10c0,10 10,10 10,0", "M0,0 C0,10 C10,10 ", true},
      {"M 0,0 Q 10,0 10,10 q 0,10 -10,10", "M0,0 C10,10 C0,20 ", true},
      // Smooth curves reflect the previous control point.
      {"M 0,0 C 0,10 10,10 10,0 S 20,-10 20,0", "M0,0 C10,0 C20,0 ", true},
      {"F1 M 0,0 L 1,1", "M0,0 L1,1 ", true},
      {"M 0,0 L 1e1,+5 .5,-.5", "M0,0 L10,5 L1,-1 ", true},
      // A close followed by a line starts a new figure at the closed figure's start.
      {"M 5,5 L 10,5 Z L 5,10", "M5,5 L10,5 Z M5,5 L5,10 ", true},
      // Closed figures without length draw nothing (no area, no caps): dropped.
      {"M 5,5 Z M 1,1 L 1,1 Z L 2,2", "M1,1 L2,2 ", true},
      // What was read before a fault is kept.
      {"M 0,0 L 10,10 L 20", "M0,0 L10,10 ", false},
      {"M 0,0 L 10,10 X 5,5", "M0,0 L10,10 ", false},
      {"10,10", "", false},
  };
  for (const SyntaxCase& c : cases) {
    Geometry g;
    EXPECT_EQ(ParseAbbreviatedGeometry(c.data, &g), c.complete) << c.data;
    EXPECT_EQ(Describe(g), c.expected) << c.data;
  }
}

TEST(AbbreviatedGeometry, FillRuleOnlyFromTheLeadingPrefix) {
  Geometry evenOdd, nonZero;
  ParseAbbreviatedGeometry("M 0,0 L 1,1", &evenOdd);
  ParseAbbreviatedGeometry(" F1 M 0,0 L 1,1", &nonZero);
  EXPECT_EQ(evenOdd.fillRule, FillRule::kEvenOdd);
  EXPECT_EQ(nonZero.fillRule, FillRule::kNonZero);
}

TEST(AbbreviatedGeometry, FillRulePrefixWithOrWithoutBlanks) {
  struct Case {
    const char* data;
    FillRule rule;
    const char* expected;
  };
  const Case cases[] = {
      {"F 1 M 0,0 L 1,1", FillRule::kNonZero, "M0,0 L1,1 "},  // as Office writes it
      {"F\t0 M 0,0 L 1,1", FillRule::kEvenOdd, "M0,0 L1,1 "},
      {"F1M0,0L1,1", FillRule::kNonZero, "M0,0 L1,1 "},
  };
  for (const Case& c : cases) {
    Geometry g;
    g.fillRule = c.rule == FillRule::kNonZero ? FillRule::kEvenOdd : FillRule::kNonZero;
    EXPECT_TRUE(ParseAbbreviatedGeometry(c.data, &g)) << c.data;
    EXPECT_EQ(g.fillRule, c.rule) << c.data;
    EXPECT_EQ(Describe(g), c.expected) << c.data;
  }
  Geometry bad;
  EXPECT_FALSE(ParseAbbreviatedGeometry("F 2 M 0,0 L 1,1", &bad));
  EXPECT_TRUE(bad.Empty());
}

TEST(AbbreviatedGeometry, ArcsEndExactlyAndBulgeTheRightWay) {
  // A half circle of radius 50 from (0,0) to (100,0): clockwise on a y-down page bulges up
  // (negative y), counter-clockwise bulges down.
  for (const auto& [data, sign] : {std::pair{"M 0,0 A 50,50 0 0 1 100,0", -1.0},
                                   std::pair{"M 0,0 A 50,50 0 0 0 100,0", 1.0}}) {
    Geometry g;
    ASSERT_TRUE(ParseAbbreviatedGeometry(data, &g));
    EXPECT_DOUBLE_EQ(g.points.back().x, 100);
    EXPECT_DOUBLE_EQ(g.points.back().y, 0);
    const Rect box = g.Bounds();
    EXPECT_NEAR(sign > 0 ? box.y1 : -box.y0, 50, 1e-9) << data;  // quarter curves: r exactly
    EXPECT_NEAR(sign > 0 ? box.y0 : -box.y1, 0, 1e-9) << data;
  }
  // Radii too small are scaled up; zero radii draw a line.
  Geometry scaled, line;
  ParseAbbreviatedGeometry("M 0,0 A 1,1 0 0 1 100,0", &scaled);
  ParseAbbreviatedGeometry("M 0,0 A 0,5 0 0 1 100,0", &line);
  EXPECT_NEAR(scaled.Bounds().y0, -50, 1e-9);
  EXPECT_EQ(Describe(line), "M0,0 L100,0 ");
  // A large arc of three quarters is made of three curves.
  Geometry large;
  ParseAbbreviatedGeometry("M 0,0 A 50,50 0 1 1 50,50", &large);
  EXPECT_EQ(large.ops.size(), 4u);
}

TEST(AbbreviatedGeometry, ArcsWhoseArithmeticOverflowsDrawALine) {
  for (const char* data :
       {"M 1e308,0 A 1,1 0 0 0 -1e308,0", "M 1e308,1e308 A 1e300,1e300 0 1 1 -1e308,-1e308"}) {
    Geometry g;
    ASSERT_TRUE(ParseAbbreviatedGeometry(data, &g)) << data;
    ASSERT_EQ(g.ops.size(), 2u) << data;
    EXPECT_EQ(g.ops[1] & Geometry::kKind, Geometry::kLine) << data;
    EXPECT_EQ(g.points.back().x, -1e308) << data;
  }
}

TEST(GeometryBuilder, UnfilledFiguresAndUnstrokedSegmentsAreMarked) {
  Geometry g;
  GeometryBuilder b(&g);
  b.MoveTo({0, 0}, /*filled=*/false);
  b.LineTo({10, 0}, /*stroked=*/false);
  b.LineTo({10, 10});
  b.Close();
  EXPECT_FALSE(g.plain);
  EXPECT_EQ(Describe(g), "m0,0 l10,0 L10,10 Z ");
}

TEST(Geometry, TransformMovesEveryPoint) {
  Geometry g;
  ParseAbbreviatedGeometry("M 1,2 C 3,4 5,6 7,8", &g);
  g.Transform({2, 0, 0, 3, 10, 20});
  EXPECT_EQ(Describe(g), "M12,26 C24,44 ");
}

}  // namespace
}  // namespace kx::maker
