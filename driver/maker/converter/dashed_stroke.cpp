/*
 * Cuts plain geometry into dash figures. DashFigures walks the path operations, flattens each
 * cubic into lines by recursive halving, and hands each finished figure to one Dasher. The Dasher
 * walks the figure through the on/off pattern and writes each dash into one of the four geometries
 * of DashedFigures, picked by the caps its ends take. Its dash and step counts run over the whole
 * call, so both limits hold for the whole geometry.
 */
#include "dashed_stroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx::maker {
namespace {

constexpr int kMaxCurveDepth = 10;  // at most 1024 lines a curve

double Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

Point Lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The point's projection onto the segment is clamped to [0, 1]; a segment of no length gives the
// distance to `a`.
double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double squared = dx * dx + dy * dy;
  const double t =
      squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0.0;
  return Distance(p, Lerp(a, b, t));
}

// Splits at t = 0.5 until both control points lie within `tolerance` of the chord. Only end points
// are appended, so `out` must already end with `p0`.
void FlattenCubic(Point p0, Point p1, Point p2, Point p3, double tolerance, int depth,
                  std::vector<Point>* out) {
  if (depth >= kMaxCurveDepth ||
      std::max(DistanceToSegment(p1, p0, p3), DistanceToSegment(p2, p0, p3)) <= tolerance) {
    out->push_back(p3);
    return;
  }
  const Point a = Lerp(p0, p1, 0.5), b = Lerp(p1, p2, 0.5), c = Lerp(p2, p3, 0.5);
  const Point d = Lerp(a, b, 0.5), e = Lerp(b, c, 0.5), m = Lerp(d, e, 0.5);
  FlattenCubic(p0, a, d, m, tolerance, depth + 1, out);
  FlattenCubic(m, e, c, p3, tolerance, depth + 1, out);
}

// Walks one flattened figure through the dash pattern.
class Dasher {
 public:
  Dasher(std::span<const double> dashes, double offset, double dotLength, DashedFigures* out)
      : dashes_(dashes), offset_(offset), dotLength_(dotLength), out_(out) {}

  // `points` must not be empty. The step and dash counts are not reset here, unlike the per-figure
  // state.
  bool Figure(const std::vector<Point>& points, bool closed) {
    closed_ = closed;
    std::size_t index = 0;
    double pos = offset_;
    // Skips whole entries that the offset covers. Example: dashes {3, 2} and offset 4 leave pos 1
    // at index 1, so the figure starts off with 1 left. A negative offset skips nothing and
    // lengthens the first dash.
    while (pos > 0 && pos >= dashes_[index]) {
      pos -= dashes_[index];
      index = (index + 1) % dashes_.size();
    }
    double left = dashes_[index] - pos;
    bool on = index % 2 == 0;
    bool touchesStart = on;
    holding_ = pending_ = false;
    figureDashes_ = 0;
    std::vector<Point> dash;
    if (on) dash.push_back(points[0]);
    Point direction{1, 0};
    for (std::size_t k = 1; k < points.size(); ++k) {
      const Point a = points[k - 1], b = points[k];
      const double length = Distance(a, b);
      // Segments of no length, or NaN length, add nothing and keep the last direction.
      if (!(length > 0)) continue;
      direction = {(b.x - a.x) / length, (b.y - a.y) / length};
      double t = 0;
      // Only an entry that ends strictly inside the segment switches here. One that ends exactly
      // at `b` leaves `left` at 0 and switches at the start of the next segment.
      while (left < length - t) {
        // Dashes too short to move along a long figure in doubles make no progress: given up.
        if (++steps_ > 4 * kMaxDashes) return false;
        t += left;
        const Point p = Lerp(a, b, t / length);
        if (on) {
          dash.push_back(p);
          if (!Finish(&dash, touchesStart, direction)) return false;
        } else {
          // An off entry ended: the next dash starts here, so it is not the one at the figure's
          // start.
          dash.assign(1, p);
          touchesStart = false;
        }
        on = !on;
        index = (index + 1) % dashes_.size();
        left = dashes_[index];
      }
      left -= length - t;
      if (on) dash.push_back(b);
    }
    if (!closed) {
      if (on && !Finish(&dash, touchesStart, direction)) return false;
      // Still pending at the end of an open figure, the last dash takes the end cap.
      return !pending_ || Emit(pendingDash_, pendingFirst_, true, pendingDirection_);
    }
    // Still on and still the starting dash, with none held: the pattern never switched off.
    if (on && touchesStart && !holding_) {  // never off: the closed figure as it is
      GeometryBuilder ring(&out_->byEnds[0]);
      ring.MoveTo(points[0]);
      for (std::size_t k = 1; k < points.size(); ++k) ring.LineTo(points[k]);
      ring.Close();
      return Count();
    }
    // The last dash runs into the held first one. Its first point is skipped because it equals the
    // figure's start, which close appended as the last point.
    if (on && holding_) dash.insert(dash.end(), held_.begin() + 1, held_.end());
    if (on) return Emit(dash, false, false, direction);
    return !holding_ || Emit(held_, false, false, direction);
  }

 private:
  // A dash of a closed figure that starts at the figure's start waits for the figure's end,
  // where the last dash may run on into it. In an open figure the first dash's start takes the
  // start cap and the last dash's end the end cap, wherever they are: each dash waits for the
  // next to show that it was not the last.
  bool Finish(std::vector<Point>* dash, bool atStart, Point direction) {
    if (closed_) {
      if (!atStart) return Emit(*dash, false, false, direction);
      held_ = *dash;
      holding_ = true;
      return true;
    }
    if (pending_ && !Emit(pendingDash_, pendingFirst_, false, pendingDirection_)) return false;
    pendingDash_.swap(*dash);
    // Only the figure's first finished dash takes the start cap, even when the figure started off.
    pendingFirst_ = figureDashes_++ == 0;
    pendingDirection_ = direction;
    pending_ = true;
    return true;
  }

  bool Emit(const std::vector<Point>& dash, bool atStart, bool atEnd, Point direction) {
    Geometry& g = out_->byEnds[(atStart ? DashedFigures::kFirstDash : 0) |
                               (atEnd ? DashedFigures::kLastDash : 0)];
    GeometryBuilder b(&g);
    // A dash whose points all coincide is a dot. With no positive `dotLength` it is dropped and
    // not counted; otherwise it runs along the last segment's direction, or +x if there was none.
    const bool dot = std::all_of(dash.begin(), dash.end(), [&](Point p) {
      return p.x == dash.front().x && p.y == dash.front().y;
    });
    if (dot) {
      if (!(dotLength_ > 0)) return true;
      b.MoveTo(dash.front());
      b.LineTo(
          {dash.front().x + direction.x * dotLength_, dash.front().y + direction.y * dotLength_});
      return Count();
    }
    b.MoveTo(dash.front());
    for (std::size_t i = 1; i < dash.size(); ++i) b.LineTo(dash[i]);
    return Count();
  }

  bool Count() { return ++count_ <= kMaxDashes; }

  std::span<const double> dashes_;
  double offset_, dotLength_;
  DashedFigures* out_;
  std::size_t count_ = 0;
  std::size_t steps_ = 0;
  bool closed_ = false;
  bool holding_ = false;
  std::vector<Point> held_;
  std::size_t figureDashes_ = 0;
  bool pending_ = false, pendingFirst_ = false;
  std::vector<Point> pendingDash_;
  Point pendingDirection_;
};

}  // namespace

// When this returns false, `out` may already hold the dashes made so far. The `!(x > 0)` tests
// also turn away NaN.
bool DashFigures(const Geometry& geometry, std::span<const double> dashes, double offset,
                 double tolerance, double dotLength, DashedFigures* out) {
  if (!geometry.plain || dashes.empty() || dashes.size() % 2) return false;
  double sum = 0;
  for (double d : dashes) sum += d;
  if (!(sum > 0) || !(tolerance > 0)) return false;
  Dasher dasher(dashes, offset, dotLength, out);
  std::vector<Point> figure;
  const Point* p = geometry.points.data();
  auto flush = [&](bool closed) {
    const bool ok = figure.empty() || dasher.Figure(figure, closed);
    figure.clear();
    return ok;
  };
  for (uint8_t op : geometry.ops) {
    switch (op & Geometry::kKind) {
      case Geometry::kMove:
        if (!flush(false)) return false;
        figure.push_back(*p++);
        break;
      case Geometry::kLine:
        figure.push_back(*p++);
        break;
      case Geometry::kCurve:
        // A curve with no current point starts at its first control point.
        if (figure.empty()) figure.push_back(p[0]);
        FlattenCubic(figure.back(), p[0], p[1], p[2], tolerance, 0, &figure);
        p += 3;
        break;
      default:  // close: back to the start
        // Closing appends the start so that the figure walks back to it.
        if (!figure.empty()) figure.push_back(figure.front());
        if (!flush(true)) return false;
        break;
    }
  }
  return flush(false);
}

}  // namespace kx::maker
