#include "clipped_miters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx::maker {
namespace {

bool Unit(Point from, Point to, Point* out) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  if (!(length > 1e-9)) return false;
  *out = {(to.x - from.x) / length, (to.y - from.y) / length};
  return true;
}

double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

// One segment's directions where it leaves its start and where it reaches its end.
struct Segment {
  Point in, out;
};

// The segments of one figure that have a length, with their end directions.
bool SegmentOf(Point from, const Point* points, int count, Segment* s) {
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = Unit(from, points[i], &s->in);
  if (!found) return false;
  found = false;
  for (int i = count - 2; i >= -1 && !found; --i)
    found = Unit(i >= 0 ? points[i] : from, points[count - 1], &s->out);
  return found;
}

class Joins {
 public:
  Joins(double thickness, double limit, bool overBevel, Geometry* out)
      : half_(thickness / 2), limit_(limit), overBevel_(overBevel), out_(out) {}

  // The join at `corner` from a segment arriving in direction d1 to one leaving in d2.
  void Add(Point corner, Point d1, Point d2) {
    const double cosine = Dot(d1, d2);
    // The miter reaches 1 / cos(turn / 2) half widths out; cairo keeps it up to the limit.
    if (cosine >= 1 || limit_ * limit_ * (1 + cosine) >= 2) return;
    Point m{d1.x - d2.x, d1.y - d2.y};
    const double length = std::hypot(m.x, m.y);
    if (!(length > 0)) return;
    m = {m.x / length, m.y / length};  // outwards through the corner
    auto outer = [&](Point d) {
      Point n{-d.y, d.x};
      if (Dot(n, m) < 0) n = {d.y, -d.x};
      return Point{corner.x + n.x * half_, corner.y + n.y * half_};
    };
    const Point a = outer(d1), b = outer(d2);
    // Along each outer edge to the cut, limit half widths out along the miter.
    const double reach = limit_ * half_;
    const double s1 = (reach - Dot({a.x - corner.x, a.y - corner.y}, m)) / Dot(d1, m);
    const double s2 = (reach - Dot({b.x - corner.x, b.y - corner.y}, m)) / -Dot(d2, m);
    if (!(s1 > 0) || !(s2 > 0) || !std::isfinite(s1) || !std::isfinite(s2)) return;
    std::vector<Point> shape;
    if (overBevel_) shape.push_back(corner);
    shape.insert(shape.end(),
                 {a, {a.x + d1.x * s1, a.y + d1.y * s1}, {b.x - d2.x * s2, b.y - d2.y * s2}, b});
    double area = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const Point& p = shape[i];
      const Point& q = shape[(i + 1) % shape.size()];
      area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) std::reverse(shape.begin(), shape.end());
    GeometryBuilder builder(out_);
    builder.MoveTo(shape[0]);
    for (std::size_t i = 1; i < shape.size(); ++i) builder.LineTo(shape[i]);
    builder.Close();
    added_ = true;
  }

  bool added() const { return added_; }

 private:
  double half_, limit_;
  bool overBevel_;
  Geometry* out_;
  bool added_ = false;
};

}  // namespace

bool AddClippedMiters(const Geometry& geometry, double thickness, double limit, bool overBevel,
                      Geometry* out) {
  if (!geometry.plain || !(thickness > 0) || !(limit >= 1)) return false;
  Joins joins(thickness, limit, overBevel, out);
  // Per figure: its start, the first segment's direction, and the last segment's end.
  Point start, current, firstIn, lastOut;
  bool hasSegment = false;
  const Point* p = geometry.points.data();
  for (uint8_t op : geometry.ops) {
    const int kind = op & Geometry::kKind;
    if (kind == Geometry::kMove) {
      start = current = *p++;
      hasSegment = false;
      continue;
    }
    if (kind == Geometry::kClose) {
      Segment closing;
      const bool closes = SegmentOf(current, &start, 1, &closing);
      if (hasSegment && closes) joins.Add(current, lastOut, closing.in);
      if (hasSegment) joins.Add(start, closes ? closing.out : lastOut, firstIn);
      current = start;
      hasSegment = false;
      continue;
    }
    const int count = kind == Geometry::kCurve ? 3 : 1;
    Segment s;
    if (SegmentOf(current, p, count, &s)) {
      if (hasSegment)
        joins.Add(current, lastOut, s.in);
      else
        firstIn = s.in;
      lastOut = s.out;
      hasSegment = true;
    }
    current = p[count - 1];
    p += count;
  }
  return joins.added();
}

}  // namespace kx::maker
