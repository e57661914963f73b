/*
 * Turns path data into Geometry, and Geometry into cairo paths. GeometryBuilder appends ops and
 * points to one Geometry and records where the open figure starts, so that Close can drop a figure
 * without length. It also lowers quadratic curves and elliptical arcs to cubics.
 * ParseAbbreviatedGeometry reads the abbreviated syntax through the builder. Every walk over a
 * Geometry steps its point pointer by PointsOf for each op, so ops and points stay aligned even
 * where a figure or segment is skipped.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>

#include "markup_numbers.h"

namespace kx::maker {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The number of points an op uses: 3 for a curve (two controls and the end), 0 for a close, 1
// otherwise. The flag bits are masked off first.
int PointsOf(uint8_t op) {
  switch (op & Geometry::kKind) {
    case Geometry::kCurve:
      return 3;
    case Geometry::kClose:
      return 0;
    default:
      return 1;
  }
}

}  // namespace

Rect Geometry::Bounds() const {
  Rect r = Rect::Empty();
  for (const Point& p : points) r.Add(p);
  return r;
}

void Geometry::Transform(const Matrix& m) {
  for (Point& p : points) p = m.Apply(p);
}

void Geometry::Append(const Geometry& other) {
  ops.insert(ops.end(), other.ops.begin(), other.ops.end());
  points.insert(points.end(), other.points.begin(), other.points.end());
  // The result is plain only if both parts were.
  plain = plain && other.plain;
}

void Geometry::AddFillPath(cairo_t* cr) const {
  const Point* p = points.data();
  bool skip = false;
  for (uint8_t op : ops) {
    const int kind = op & kKind;
    // The unfilled flag sits on the figure's move, so it is read again at each move and holds for
    // every op until the next move.
    if (kind == kMove) skip = (op & kUnfilled) != 0;
    if (!skip) {
      switch (kind) {
        case kMove:
          cairo_move_to(cr, p[0].x, p[0].y);
          break;
        case kLine:
          cairo_line_to(cr, p[0].x, p[0].y);
          break;
        case kCurve:
          cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
          break;
        default:
          cairo_close_path(cr);
      }
    }
    // Advanced for skipped ops too, so that the next op reads its own points.
    p += PointsOf(op);
  }
}

void Geometry::AddStrokePath(cairo_t* cr) const {
  // With no flags present, the stroke outline is the same as the fill outline.
  if (plain) {
    AddFillPath(cr);
    return;
  }
  // Unstroked segments become moves; a closed figure with any of them is closed by a line.
  const Point* p = points.data();
  Point start;
  bool figureGapped = false;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const uint8_t op = ops[i];
    const int kind = op & kKind;
    if (kind == kMove) {
      start = p[0];
      figureGapped = false;
      cairo_move_to(cr, p[0].x, p[0].y);
    } else if (kind == kClose) {
      // After a gap the last cairo move is no longer the figure's start, so cairo_close_path would
      // close to the wrong point; an explicit line to the start ends the figure instead.
      if (figureGapped)
        cairo_line_to(cr, start.x, start.y);
      else
        cairo_close_path(cr);
    } else {
      const Point end = kind == kCurve ? p[2] : p[0];
      if (op & kUnstroked) {
        figureGapped = true;
        cairo_move_to(cr, end.x, end.y);
      } else if (kind == kCurve) {
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
      } else {
        cairo_line_to(cr, p[0].x, p[0].y);
      }
    }
    p += PointsOf(op);
  }
}

bool OpenFigureEnds(const uint8_t* ops, std::size_t count, const Point* points, FigureEnds* ends) {
  // Fewer than two ops is a lone move, and a figure that ends in a close has no open ends.
  if (count < 2 || (ops[count - 1] & Geometry::kKind) == Geometry::kClose) return false;
  std::size_t n = 0;
  // n counts the figure's points, control points included. A curve's end direction therefore
  // follows its nearest control point, which lies along its tangent.
  for (std::size_t i = 0; i < count; ++i) n += PointsOf(ops[i]);
  auto outward = [](Point from, Point to, Point* out) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    if (length < 1e-9) return false;
    *out = {(to.x - from.x) / length, (to.y - from.y) / length};
    return true;
  };
  // The first point that differs from the start gives the start's direction; likewise back
  // from the end.
  ends->start = points[0];
  ends->end = points[n - 1];
  bool found = false;
  // Walks forward past any points equal to the start. startOut points from the first differing
  // point back toward the start, which is away from the line. If every point equals the start, the
  // figure has no length and no ends.
  for (std::size_t i = 1; i < n && !found; ++i)
    found = outward(points[i], points[0], &ends->startOut);
  if (!found) return false;
  found = false;
  // The same walk, run backwards from the point before the end.
  for (std::size_t i = n - 1; i-- > 0 && !found;)
    found = outward(points[i], points[n - 1], &ends->endOut);
  return found;
}

void GeometryBuilder::EnsureFigure() {
  // A segment drawn with no open figure, such as one right after Close, starts a new figure at the
  // current point. Close has left that point at the previous figure's start.
  if (!hasFigure_) MoveTo(current_);
}

void GeometryBuilder::MoveTo(Point p, bool filled) {
  // Recorded so that Close can cut this figure off again.
  figureOps_ = g_->ops.size();
  figurePoints_ = g_->points.size();
  g_->ops.push_back(Geometry::kMove | (filled ? 0 : Geometry::kUnfilled));
  g_->points.push_back(p);
  if (!filled) g_->plain = false;
  current_ = start_ = p;
  hasFigure_ = true;
  lastWasCubic_ = false;
}

void GeometryBuilder::LineTo(Point p, bool stroked) {
  EnsureFigure();
  g_->ops.push_back(Geometry::kLine | (stroked ? 0 : Geometry::kUnstroked));
  g_->points.push_back(p);
  if (!stroked) g_->plain = false;
  current_ = p;
  lastWasCubic_ = false;
}

void GeometryBuilder::CubicTo(Point c1, Point c2, Point p, bool stroked) {
  EnsureFigure();
  g_->ops.push_back(Geometry::kCurve | (stroked ? 0 : Geometry::kUnstroked));
  g_->points.insert(g_->points.end(), {c1, c2, p});
  if (!stroked) g_->plain = false;
  current_ = p;
  lastControl_ = c2;
  lastWasCubic_ = true;
}

void GeometryBuilder::QuadTo(Point c, Point p, bool stroked) {
  // Degree elevation: each cubic control lies two thirds of the way from an end toward the
  // quadratic control. From (0,0) with control (3,3) to (6,0), the controls are (2,2) and (4,2).
  const Point p0 = current_;
  const Point c1{p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)};
  const Point c2{p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y)};
  CubicTo(c1, c2, p, stroked);
  // A smooth curve that follows does not reflect a quadratic's control point.
  lastWasCubic_ = false;
}

// Endpoint to centre parameterisation (SVG implementation notes), then cubics of at most a
// quarter turn each.
void GeometryBuilder::ArcTo(double rx, double ry, double angleDegrees, bool largeArc,
                            bool clockwise, Point p, bool stroked) {
  EnsureFigure();
  const Point p1 = current_;
  // An arc back to its own start adds nothing, and near-zero radii turn the arc into a straight
  // line.
  if (p1.x == p.x && p1.y == p.y) return;
  rx = std::fabs(rx), ry = std::fabs(ry);
  if (rx < 1e-3 || ry < 1e-3) {
    LineTo(p, stroked);
    return;
  }
  const double phi = angleDegrees * kPi / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double hx = (p1.x - p.x) / 2, hy = (p1.y - p.y) / 2;
  const double x1 = cosPhi * hx + sinPhi * hy;
  const double y1 = -sinPhi * hx + cosPhi * hy;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // A lambda above 1 means the radii are too small to reach both ends. Scaling both radii by its
  // square root puts the ends exactly on the ellipse; num then comes to about zero, so the centre
  // falls midway between the ends.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // The sign of k picks which of the two centres that fit both ends is used.
  if (largeArc == clockwise) k = -k;
  const double cx1 = k * rx * y1 / ry;
  const double cy1 = -k * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (p1.x + p.x) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (p1.y + p.y) / 2;
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  const double theta1 = std::atan2(uy, ux);
  double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  // delta is turned to match the direction of the sweep flag, so for the large arc its size can
  // exceed half a turn.
  if (!clockwise && delta > 0) delta -= 2 * kPi;
  if (clockwise && delta < 0) delta += 2 * kPi;
  // Ends or radii near the largest numbers overflow the centre's arithmetic: the arc is then
  // drawn as the line between its ends.
  if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
      !std::isfinite(ry)) {
    LineTo(p, stroked);
    return;
  }

  // Each piece covers at most a quarter turn. Half a turn gives 2 pieces, and an exact quarter
  // turn gives 1 because the 1e-9 absorbs rounding.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
  const double step = delta / pieces;
  // The control distance along the tangent per unit of radius; for a quarter turn this is 4/3
  // tan(π/8), about 0.552.
  const double t = 4.0 / 3.0 * std::tan(step / 4);
  auto onEllipse = [&](double a, double scale, double dxs, double dys) {
    // Point at angle a plus scale × tangent, mapped through rotation and centre.
    const double ex = rx * (std::cos(a) - scale * std::sin(a) * dxs);
    const double ey = ry * (std::sin(a) + scale * std::cos(a) * dys);
    return Point{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
  };
  double a = theta1;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const Point c1 = onEllipse(a, t, 1, 1);
    const Point c2 = onEllipse(b, -t, 1, 1);
    // The last end is p itself, so the arc ends exactly where asked, with no rounding drift.
    const Point end = i + 1 == pieces ? p : onEllipse(b, 0, 0, 0);
    CubicTo(c1, c2, end, stroked);
    a = b;
  }
  lastWasCubic_ = false;
}

void GeometryBuilder::Close() {
  if (!hasFigure_) return;
  // A figure whose points all equal its start (a lone move, or segments that lead back to the same
  // point) has no length. It is removed together with its move rather than closed.
  const auto figure = g_->points.begin() + static_cast<std::ptrdiff_t>(figurePoints_);
  if (std::all_of(figure, g_->points.end(),
                  [&](Point p) { return p.x == start_.x && p.y == start_.y; })) {
    g_->ops.resize(figureOps_);
    g_->points.resize(figurePoints_);
  } else {
    g_->ops.push_back(Geometry::kClose);
  }
  current_ = start_;
  hasFigure_ = false;
  lastWasCubic_ = false;
}

namespace {

bool IsCommand(char c) {
  switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'Q':
    case 'q':
    case 'S':
    case 's':
    case 'A':
    case 'a':
    case 'Z':
    case 'z':
      return true;
    default:
      return false;
  }
}

// Blanks and commas before a command letter are skipped. On any other character, 0 is returned and
// the text is left at that character.
char NextCommand(std::string_view* text) {
  std::size_t i = 0;
  while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == ',' || (*text)[i] == '\t' ||
                              (*text)[i] == '\r' || (*text)[i] == '\n'))
    ++i;
  text->remove_prefix(i);
  if (!text->empty() && IsCommand(text->front())) {
    const char c = text->front();
    text->remove_prefix(1);
    return c;
  }
  return 0;
}

bool ReadPoint(std::string_view* text, Point* p) {
  std::string_view rest = *text;
  // Reads into a copy so that a point with only one number leaves the text as it was.
  if (!ReadNumber(&rest, &p->x) || !ReadNumber(&rest, &p->y)) return false;
  *text = rest;
  return true;
}

bool ReadFlag(std::string_view* text, bool* flag) {
  double v = 0;
  // A flag must read as the number 0 or 1; any other value stops the parse.
  if (!ReadNumber(text, &v) || (v != 0 && v != 1)) return false;
  *flag = v != 0;
  return true;
}

}  // namespace

bool ParseAbbreviatedGeometry(std::string_view text, Geometry* geometry) {
  GeometryBuilder b(geometry);
  text = TrimBlanks(text);
  // If the character after F is not 0 or 1, the text still starts with F. F is not a command, so
  // parsing stops at once and returns false.
  if (!text.empty() && text[0] == 'F') {
    // Office writes "F 1": blanks may stand between the letter and the rule.
    const std::string_view rule = TrimBlanks(text.substr(1));
    if (!rule.empty() && (rule[0] == '0' || rule[0] == '1')) {
      geometry->fillRule = rule[0] == '1' ? FillRule::kNonZero : FillRule::kEvenOdd;
      text = rule.substr(1);
    }
  }
  char command = 0;
  while (true) {
    const char next = NextCommand(&text);
    // Without a new letter, the previous command repeats for the next numbers. If the text ends
    // here instead, the parse has succeeded.
    if (next) {
      command = next;
    } else if (text.empty()) {
      return true;
    } else if (!command || command == 'Z' || command == 'z') {
      return false;  // a number where no command repeats
    }
    const bool relative = command >= 'a' && command <= 'z';
    // Relative coordinates are taken from the current point as it stood before this command; after
    // Z, that is the figure's start.
    const Point at = b.current();
    auto rel = [&](Point p) { return relative ? Point{p.x + at.x, p.y + at.y} : p; };
    Point p1, p2, p3;
    double v = 0;
    switch (command) {
      case 'M':
      case 'm':
        if (!ReadPoint(&text, &p1)) return false;
        b.MoveTo(rel(p1));
        command = relative ? 'l' : 'L';  // further pairs draw lines
        break;
      case 'L':
      case 'l':
        if (!ReadPoint(&text, &p1)) return false;
        b.LineTo(rel(p1));
        break;
      case 'H':
      case 'h':
        if (!ReadNumber(&text, &v)) return false;
        b.LineTo({relative ? at.x + v : v, at.y});
        break;
      case 'V':
      case 'v':
        if (!ReadNumber(&text, &v)) return false;
        b.LineTo({at.x, relative ? at.y + v : v});
        break;
      case 'C':
      case 'c':
        if (!ReadPoint(&text, &p1) || !ReadPoint(&text, &p2) || !ReadPoint(&text, &p3))
          return false;
        b.CubicTo(rel(p1), rel(p2), rel(p3));
        break;
      case 'Q':
      case 'q':
        if (!ReadPoint(&text, &p1) || !ReadPoint(&text, &p2)) return false;
        b.QuadTo(rel(p1), rel(p2));
        break;
      case 'S':
      case 's': {
        if (!ReadPoint(&text, &p2) || !ReadPoint(&text, &p3)) return false;
        // The first control is the last cubic's second control reflected through the current
        // point; after anything other than a cubic, it is the current point itself. Both of these
        // are already absolute, so only the second control and the end are made relative.
        const Point c1 = b.lastWasCubic()
                             ? Point{2 * at.x - b.lastControl().x, 2 * at.y - b.lastControl().y}
                             : at;
        b.CubicTo(c1, rel(p2), rel(p3));
        break;
      }
      case 'A':
      case 'a': {
        double rx = 0, ry = 0, angle = 0;
        bool large = false, sweep = false;
        if (!ReadNumber(&text, &rx) || !ReadNumber(&text, &ry) || !ReadNumber(&text, &angle) ||
            !ReadFlag(&text, &large) || !ReadFlag(&text, &sweep) || !ReadPoint(&text, &p1))
          return false;
        b.ArcTo(rx, ry, angle, large, sweep, rel(p1));
        break;
      }
      case 'Z':
      case 'z':
        b.Close();
        break;
      default:
        return false;
    }
  }
}

}  // namespace kx::maker
