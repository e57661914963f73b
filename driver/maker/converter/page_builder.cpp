/*
 * Implements PageBuilder as a stack of reused Frames, one per open markup element. StartElement
 * sorts each frame into skipped, transparent, property element or understood element; Attribute
 * fills the top frame's flagged slots; Finish turns a finished element into a Value, hands it to
 * its owner or the innermost resource scope, or emits draw operations. A page or canvas is opened
 * when its first drawn child starts or at its own end, once its attributes are in: opening fixes
 * its transform, cull area and any BeginGroup, which CloseCanvas pairs with an EndGroup. The first
 * error is kept, and every later call returns false.
 */
#include "page_builder.h"

#include <algorithm>
#include <cmath>

#include "color.h"
#include "glyph_run.h"
#include "markup_numbers.h"

namespace kx::maker {
namespace {

// OpenPage rejects a Width or Height above this.
constexpr double kMaxPageUnits = 1e6;  // about 260 m: anything larger is not a page

// Drops a namespace prefix up to the first colon: "x:Path" gives "Path"; a name without a colon
// comes back whole.
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsDrawing(Element e) {
  return e == Element::kCanvas || e == Element::kPath || e == Element::kGlyphs;
}

bool IsSegment(Element e) {
  return e == Element::kArcSegment || e == Element::kPolyLineSegment ||
         e == Element::kPolyBezierSegment || e == Element::kPolyQuadraticBezierSegment;
}

// "{StaticResource key}" gives the key.
bool ResourceKey(std::string_view value, std::string_view* key) {
  // Trimming first lets blanks around the braces pass, and the key is trimmed again, so
  // "{StaticResource  B1 }" yields "B1"; the prefix must still have exactly one blank.
  value = TrimBlanks(value);
  constexpr std::string_view kPrefix = "{StaticResource ";
  if (!value.starts_with(kPrefix) || !value.ends_with("}")) return false;
  *key = TrimBlanks(value.substr(kPrefix.size(), value.size() - kPrefix.size() - 1));
  return true;
}

// Unknown or empty text falls back to flat, as JoinOf falls back to miter and SpreadOf to pad.
LineCap CapOf(std::string_view v) {
  if (v == "Round") return LineCap::kRound;
  if (v == "Square") return LineCap::kSquare;
  if (v == "Triangle") return LineCap::kTriangle;
  return LineCap::kFlat;
}

cairo_line_cap_t CairoCap(LineCap cap) {
  switch (cap) {
    case LineCap::kRound:
    case LineCap::kTriangle:  // cairo has no triangle: the nearest shape
      return CAIRO_LINE_CAP_ROUND;
    case LineCap::kSquare:
      return CAIRO_LINE_CAP_SQUARE;
    default:
      return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t JoinOf(std::string_view v) {
  if (v == "Round") return CAIRO_LINE_JOIN_ROUND;
  if (v == "Bevel") return CAIRO_LINE_JOIN_BEVEL;
  return CAIRO_LINE_JOIN_MITER;
}

Spread SpreadOf(std::string_view v) {
  if (v == "Reflect") return Spread::kReflect;
  if (v == "Repeat") return Spread::kRepeat;
  return Spread::kPad;
}

// A missing attribute reaches here as an empty view, so it also gives the fallback.
bool BoolOf(std::string_view text, bool fallback) {
  bool v = fallback;
  return ParseBool(text, &v) ? v : fallback;
}

// Reads every point of a list ("x,y x,y ..."); a trailing half pair is dropped.
std::vector<Point> PointsOf(std::string_view text) {
  std::vector<Point> points;
  Point p;
  while (ReadNumber(&text, &p.x) && ReadNumber(&text, &p.y)) points.push_back(p);
  return points;
}

}  // namespace

// Only the slots flagged in the masks are touched, so reusing a frame costs nothing for the many
// attributes it never had.
void PageBuilder::Frame::Reset() {
  for (std::size_t i = 0; i < kAttrCount; ++i) {
    if (attrMask & (uint64_t{1} << i)) attrs[i].clear();
    if (propMask & (uint64_t{1} << i)) props[i] = std::monostate{};
  }
  attrMask = propMask = 0;
  // kSkip is the default, so a frame StartElement leaves unclassified is ignored together with its
  // children.
  kind = Kind::kSkip;
  element = Element::kUnknown;
  property = Attr::kNone;
  items.clear();
  drawable = opened = aliased = visualRoot = false;
  groupOp = -1;
  ctm = Matrix{};
  cull = content = local = Rect::Empty();
  geometry.reset();
  builder.reset();
}

// Keeps only the first message and always returns false, so `return Fail(...)` ends the caller
// with failure.
bool PageBuilder::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

PageBuilder::Frame& PageBuilder::Push() {
  // frames_ grows only when the stack is deeper than ever before; deque growth keeps references to
  // existing frames valid, so references held across Push stay usable.
  if (depth_ == frames_.size()) frames_.emplace_back();
  Frame& f = frames_[depth_++];
  f.Reset();
  return f;
}

// Steps over transparent frames: for [FixedPage, AlternateContent, Fallback, Path], ParentIndex(3)
// returns 0. kNoFrame when nothing non-transparent lies below.
std::size_t PageBuilder::ParentIndex(std::size_t index) const {
  while (index > 0) {
    if (frames_[--index].kind != Kind::kTransparent) return index;
  }
  return kNoFrame;
}

PageBuilder::Frame* PageBuilder::Parent(std::size_t index) {
  const std::size_t at = ParentIndex(index);
  return at == kNoFrame ? nullptr : &frames_[at];
}

bool PageBuilder::StartElement(std::string_view name) {
  if (!error_.empty()) return false;
  if (complete_) return Fail("markup after the end of the FixedPage");
  if (depth_ >= static_cast<std::size_t>(kMaxDepth)) return Fail("elements nested too deeply");
  const std::string_view local = LocalName(name);
  // The root: started_ allows one FixedPage per builder, and its scope holds the page's own
  // resource dictionary.
  if (depth_ == 0) {
    if (started_ || ElementOf(local) != Element::kFixedPage)
      return Fail("the page's root element is not a FixedPage");
    started_ = true;
    Frame& page = Push();
    page.kind = Kind::kElement;
    page.element = Element::kFixedPage;
    page.name = name;
    page.drawable = true;
    scopes_.emplace_back();
    return true;
  }

  // `above` is the frame directly below, even a transparent one; `parent` skips transparent
  // frames. Both are taken before Push, whose new frame sits at `index`.
  Frame& above = frames_[depth_ - 1];
  const std::size_t index = depth_;
  Frame* parent = Parent(index);
  Frame& f = Push();
  f.name = name;
  // Children of a skipped frame are still pushed so that their ends pair with EndElement.
  if (above.kind == Kind::kSkip) return true;  // inside something skipped: skipped too

  const std::size_t dot = local.find('.');
  // A dotted name such as "Path.Fill" is a property element; an unknown property leaves the frame
  // skipped along with its content.
  if (dot != std::string_view::npos) {
    f.property = AttrOf(local.substr(dot + 1));
    if (f.property != Attr::kNone) f.kind = Kind::kProperty;
    return true;
  }
  f.element = ElementOf(local);
  switch (f.element) {
    case Element::kUnknown:
    case Element::kChoice:  // no markup-compatibility extension is understood: take Fallback
      // Choice stays kSkip so its content is dropped, while Fallback below becomes transparent and
      // passes its children up.
      return true;
    case Element::kAlternateContent:
    case Element::kFallback:
      f.kind = Kind::kTransparent;
      return true;
    default:
      break;
  }
  if (IsDrawing(f.element)) {
    // Drawn as content of the page or of a drawn canvas, or as the visual of a brush (inside
    // the brush or a dictionary); skipped anywhere else.
    if (!parent) return true;
    const bool content =
        parent->kind == Kind::kElement && parent->drawable &&
        (parent->element == Element::kFixedPage || parent->element == Element::kCanvas);
    const bool visual =
        (parent->kind == Kind::kProperty && parent->property == Attr::kVisual) ||
        (parent->kind == Kind::kElement && parent->element == Element::kResourceDictionary);
    // A drawn child opens its container now, since the container's attributes are complete once a
    // child starts; for the page this can fail the whole page.
    if (content) {
      if (!OpenContainer(*parent, ParentIndex(index))) return false;
    } else if (visual) {
      BeginVisual(*parent);
      // Marks that Finish must hand the result of EndVisual to the holder.
      f.visualRoot = true;
    } else {
      return true;
    }
    f.drawable = true;
    // A drawn canvas gets its own resource scope, popped in Finish; Lookup searches innermost
    // first, so its keys shadow the page's.
    if (f.element == Element::kCanvas) scopes_.emplace_back();
  }
  // PathFigure children append their figures to this geometry.
  if (f.element == Element::kPathGeometry) f.geometry = std::make_shared<Geometry>();
  f.kind = Kind::kElement;
  return true;
}

bool PageBuilder::Attribute(std::string_view name, std::string_view value) {
  if (!error_.empty()) return false;
  if (depth_ == 0) return Fail("an attribute outside any element");
  Frame& f = frames_[depth_ - 1];
  // Attributes of skipped, transparent and property frames are ignored.
  if (f.kind != Kind::kElement) return true;
  // A dotted name is looked up whole; any other name loses its namespace prefix first.
  const Attr a = AttrOf(name.find('.') != std::string_view::npos ? name : LocalName(name));
  // GradientStops and Resources come only as property elements; Visual also as a reference.
  if (a == Attr::kNone || a == Attr::kGradientStops || a == Attr::kResources) return true;
  // A repeated attribute overwrites the earlier value.
  f.attrs[static_cast<int>(a)].assign(value);
  f.attrMask |= uint64_t{1} << static_cast<int>(a);
  return true;
}

bool PageBuilder::UnicodeAttribute(std::u16string_view value) {
  // The UTF-16 units are kept as raw bytes in the ordinary string slot (3 characters give 6
  // bytes); EmitGlyphs turns them back into char16_t.
  return Attribute("UnicodeString", std::string_view(reinterpret_cast<const char*>(value.data()),
                                                     value.size() * sizeof(char16_t)));
}

bool PageBuilder::EndElement(std::string_view name) {
  if (!error_.empty()) return false;
  // The whole qualified name, prefix included, must match the start.
  if (depth_ == 0 || frames_[depth_ - 1].name != name)
    return Fail("end of " + std::string(name) + " does not match the open element");
  return Finish(depth_ - 1);
}

bool PageBuilder::EndCurrent() {
  if (!error_.empty()) return false;
  if (depth_ == 0) return Fail("an element end without an open element");
  return Finish(depth_ - 1);
}

bool PageBuilder::Finish(std::size_t index) {
  Frame& f = frames_[index];
  Frame* parent = Parent(index);
  bool ok = true;
  // A property element hands its values to its owner: gradient stops are appended to the owner's
  // items, and for any other property only the first value is kept.
  if (f.kind == Kind::kProperty && parent) {
    const int slot = static_cast<int>(f.property);
    if (f.property == Attr::kGradientStops) {
      parent->items.insert(parent->items.end(), f.items.begin(), f.items.end());
    } else if (!f.items.empty()) {
      parent->props[slot] = f.items.front();
      parent->propMask |= uint64_t{1} << slot;
    }
  } else if (f.kind == Kind::kElement) {
    switch (f.element) {
      case Element::kFixedPage:
        // Opening here covers a page with no drawn children; it does nothing when a child already
        // opened it.
        ok = OpenContainer(f, index);
        if (ok) complete_ = true;
        break;
      case Element::kCanvas:
        // Only drawn canvases pushed a scope, so only they pop one; a canvas with no drawn
        // children is opened here too, before CloseCanvas.
        if (f.drawable) {
          ok = OpenContainer(f, index);
          if (ok) CloseCanvas(f, parent);
          scopes_.pop_back();
        }
        break;
      case Element::kPath:
        if (f.drawable && parent) EmitPath(f, *parent);
        break;
      case Element::kGlyphs:
        if (f.drawable && parent) EmitGlyphs(f, *parent);
        break;
      case Element::kSolidColorBrush:
        Deliver(f, index, MakeSolid(f));
        break;
      case Element::kLinearGradientBrush:
      case Element::kRadialGradientBrush:
        Deliver(f, index, MakeGradient(f));
        break;
      case Element::kImageBrush:
        Deliver(f, index, MakeImageBrush(f));
        break;
      case Element::kVisualBrush:
        Deliver(f, index, MakeVisualBrush(f));
        break;
      case Element::kGradientStop: {
        GradientStop stop;
        if (ParseColor(f.Get(Attr::kColor), &stop.color, profiles_) &&
            ParseNumber(f.Get(Attr::kOffset), &stop.offset))
          Deliver(f, index, stop);
        break;
      }
      case Element::kMatrixTransform: {
        Matrix m;
        if (ParseMatrix(f.Get(Attr::kMatrix), &m)) Deliver(f, index, m);
        break;
      }
      case Element::kPathGeometry:
        Deliver(f, index, MakePathGeometry(f));
        break;
      case Element::kPathFigure:
        if (parent && parent->element == Element::kPathGeometry && parent->geometry) {
          // StartFigure also runs for a figure without segments, so its start point still begins a
          // figure.
          StartFigure(f);
          if (BoolOf(f.Get(Attr::kIsClosed), false)) f.builder->Close();
          parent->geometry->Append(*f.geometry);
        }
        break;
      default:
        if (IsSegment(f.element) && parent && parent->element == Element::kPathFigure)
          AddSegment(f, *parent);
        break;
    }
    // The visual's top drawing is done, so its list goes to the holder, the parent of this frame.
    if (f.visualRoot && parent) Deliver(f, index, EndVisual(*parent));
  }
  // Pops the frame; the Frame object stays in frames_ for the next Push.
  depth_ = index;
  return ok || Fail(error_);
}

// Values go to a property element's items, or into the innermost scope under the element's Key,
// where a repeated key replaces the earlier value; a keyless value, or one with any other owner,
// is dropped.
void PageBuilder::Deliver(Frame& frame, std::size_t index, Value value) {
  Frame* parent = Parent(index);
  if (!parent) return;
  if (parent->kind == Kind::kProperty) {
    parent->items.push_back(std::move(value));
  } else if (parent->kind == Kind::kElement && parent->element == Element::kResourceDictionary &&
             !scopes_.empty()) {
    const std::string_view key = frame.Get(Attr::kKey);
    if (!key.empty()) scopes_.back()[std::string(key)] = std::move(value);
  }
}

const PageBuilder::Value* PageBuilder::Lookup(std::string_view key) const {
  // Scopes are searched innermost first.
  const std::string k(key);
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
    const auto it = scope->find(k);
    if (it != scope->end()) return &it->second;
  }
  return nullptr;
}

// A complex property's value of type T: the property element, else the attribute, which is a
// resource reference or parsed by `parse`. Empty (T{}) when there is none of the right type.
template <typename T, typename Parse>
T PageBuilder::ValueOf(const Frame& f, Attr a, Parse parse) const {
  if (const Value* v = f.Prop(a)) {
    // A property element holding another type falls through to the attribute.
    if (const auto* found = std::get_if<T>(v)) return *found;
  }
  if (!f.Has(a)) return T{};
  std::string_view key;
  // A reference yields only a resource of type T; any other type, or a missing key, gives T{} with
  // no text fallback.
  if (ResourceKey(f.Get(a), &key)) {
    const Value* v = Lookup(key);
    const auto* found = v ? std::get_if<T>(v) : nullptr;
    return found ? *found : T{};
  }
  return parse(f.Get(a));
}

Matrix PageBuilder::MatrixOf(const Frame& f, Attr a) const {
  // Missing or unparsable text gives Matrix{}, the identity, as does an empty ValueOf.
  return ValueOf<Matrix>(f, a, [](std::string_view text) {
    Matrix m;
    return ParseMatrix(text, &m) ? m : Matrix{};
  });
}

BrushPtr PageBuilder::BrushOf(const Frame& f, Attr a) const {
  // Text is a colour, giving a solid brush at opacity 1; text that does not parse gives null.
  return ValueOf<BrushPtr>(f, a, [this](std::string_view text) -> BrushPtr {
    Rgba color;
    return ParseColor(text, &color, profiles_) ? Brush::Solid(color, 1) : nullptr;
  });
}

GeometryPtr PageBuilder::GeometryOf(const Frame& f, Attr a) const {
  return ValueOf<GeometryPtr>(f, a, [](std::string_view text) -> GeometryPtr {
    // The parse result is not checked; EmitShape drops a geometry that comes out empty.
    auto geometry = std::make_shared<Geometry>();
    ParseAbbreviatedGeometry(text, geometry.get());
    return geometry;
  });
}

VisualPtr PageBuilder::VisualOf(const Frame& f, Attr a) const {
  // Text never yields a visual: only a property element or a resource does.
  return ValueOf<VisualPtr>(f, a, [](std::string_view) { return VisualPtr{}; });
}

// A mask that cannot be drawn (an image or a visual's tile that failed) leaves the content
// unmasked rather than lost. Any other mask that paints nothing hides the content.
BrushPtr PageBuilder::MaskOf(const Frame& f) const {
  BrushPtr mask = BrushOf(f, Attr::kOpacityMask);
  return mask && mask->kind() == Brush::Kind::kUnsupported ? nullptr : mask;
}

BrushPtr PageBuilder::PlacedMask(BrushPtr mask, const Rect& bounds, const Matrix& ctm) {
  mask = Placed(std::move(mask), bounds, ctm);
  // The same rule as MaskOf, applied again once the brush is placed.
  return mask && mask->kind() == Brush::Kind::kUnsupported ? nullptr : mask;
}

double PageBuilder::NumberOf(const Frame& f, Attr a, double fallback) const {
  double v = fallback;
  // Missing or unparsable values give the fallback.
  return f.Has(a) && ParseNumber(f.Get(a), &v) ? v : fallback;
}

BrushPtr PageBuilder::MakeSolid(const Frame& f) const {
  Rgba color;
  // An Unsupported brush instead of null lets MaskOf tell a failed mask from no mask.
  if (!ParseColor(f.Get(Attr::kColor), &color, profiles_)) return Brush::Unsupported();
  return Brush::Solid(color, NumberOf(f, Attr::kOpacity, 1));
}

BrushPtr PageBuilder::MakeGradient(const Frame& f) const {
  std::vector<GradientStop> stops;
  // Only GradientStop values are kept, in document order.
  for (const Value& v : f.items)
    if (const auto* s = std::get_if<GradientStop>(&v)) stops.push_back(*s);
  const Spread spread = SpreadOf(f.Get(Attr::kSpreadMethod));
  const bool scRgb = f.Get(Attr::kColorInterpolationMode) == "ScRgbLinearInterpolation";
  const double opacity = NumberOf(f, Attr::kOpacity, 1);
  const Matrix transform = MatrixOf(f, Attr::kTransform);
  if (f.element == Element::kLinearGradientBrush) {
    Point start, end;
    // A linear gradient needs both points; a radial one only Center, with GradientOrigin
    // defaulting to it and the radii to 0.
    if (!ParsePoint(f.Get(Attr::kStartPoint), &start) || !ParsePoint(f.Get(Attr::kEndPoint), &end))
      return Brush::Unsupported();
    return Brush::Linear(start, end, std::move(stops), spread, scRgb, opacity, transform);
  }
  Point center, origin;
  if (!ParsePoint(f.Get(Attr::kCenter), &center)) return Brush::Unsupported();
  if (!ParsePoint(f.Get(Attr::kGradientOrigin), &origin)) origin = center;
  return Brush::Radial(center, origin, NumberOf(f, Attr::kRadiusX, 0),
                       NumberOf(f, Attr::kRadiusY, 0), std::move(stops), spread, scRgb, opacity,
                       transform);
}

void PageBuilder::StartFigure(Frame& figure) const {
  // Runs once per figure: the builder's presence marks it started. A missing StartPoint gives
  // (0,0), and IsFilled defaults to true.
  if (figure.builder) return;
  figure.geometry = std::make_shared<Geometry>();
  figure.builder.emplace(figure.geometry.get());
  Point start;
  ParsePoint(figure.Get(Attr::kStartPoint), &start);
  figure.builder->MoveTo(start, BoolOf(figure.Get(Attr::kIsFilled), true));
}

void PageBuilder::AddSegment(const Frame& segment, Frame& figure) const {
  StartFigure(figure);
  GeometryBuilder& b = *figure.builder;
  const bool stroked = BoolOf(segment.Get(Attr::kIsStroked), true);
  const std::vector<Point> points = PointsOf(segment.Get(Attr::kPoints));
  switch (segment.element) {
    case Element::kPolyLineSegment:
      for (const Point& p : points) b.LineTo(p, stroked);
      break;
    case Element::kPolyBezierSegment:
      // Extra points are dropped: 7 points make two cubics from points 0–5, and 5 points make two
      // quadratics below.
      for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        b.CubicTo(points[i], points[i + 1], points[i + 2], stroked);
      break;
    case Element::kPolyQuadraticBezierSegment:
      for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        b.QuadTo(points[i], points[i + 1], stroked);
      break;
    case Element::kArcSegment: {
      Point end, size;
      // An arc without both Point and Size adds nothing.
      if (!ParsePoint(segment.Get(Attr::kPoint), &end) ||
          !ParsePoint(segment.Get(Attr::kSize), &size))
        break;
      b.ArcTo(size.x, size.y, NumberOf(segment, Attr::kRotationAngle, 0),
              BoolOf(segment.Get(Attr::kIsLargeArc), false),
              segment.Get(Attr::kSweepDirection) == "Clockwise", end, stroked);
      break;
    }
    default:
      break;
  }
}

GeometryPtr PageBuilder::MakePathGeometry(Frame& f) const {
  auto geometry = std::make_shared<Geometry>();
  // Figures text comes first, then child figures are appended; the fill rule is EvenOdd unless
  // NonZero, and a transform is applied only when one is given.
  if (f.Has(Attr::kFigures)) ParseAbbreviatedGeometry(f.Get(Attr::kFigures), geometry.get());
  if (f.geometry) geometry->Append(*f.geometry);
  geometry->fillRule =
      f.Get(Attr::kFillRule) == "NonZero" ? FillRule::kNonZero : FillRule::kEvenOdd;
  if (f.Has(Attr::kTransform) || f.Prop(Attr::kTransform))
    geometry->Transform(MatrixOf(f, Attr::kTransform));
  return geometry;
}

std::shared_ptr<const StrokeStyle> PageBuilder::StrokeOf(const Frame& path,
                                                         const Geometry& geometry) const {
  auto style = std::make_shared<StrokeStyle>();
  // The thickness is made non-negative and the miter limit at least 1.
  style->thickness = std::fabs(NumberOf(path, Attr::kStrokeThickness, 1));
  style->join = JoinOf(path.Get(Attr::kStrokeLineJoin));
  style->miterLimit = std::max(1.0, NumberOf(path, Attr::kStrokeMiterLimit, 10));
  if (path.Has(Attr::kStrokeDashArray)) {
    std::string_view text = path.Get(Attr::kStrokeDashArray);
    double v = 0, sum = 0;
    bool valid = true;
    while (ReadNumber(&text, &v) && style->dashes.size() < 1024) {
      valid = valid && v >= 0;
      // Dash entries are multiples of the thickness: "2 1" at thickness 3 gives dashes 6 and 3; at
      // most 1024 are read.
      style->dashes.push_back(v * style->thickness);
      sum += v * style->thickness;
    }
    if (style->dashes.size() % 2) {  // an odd list repeats, as cairo would
      const std::size_t n = style->dashes.size();
      // "1 2 3" becomes 1,2,3,1,2,3 (scaled), and the period sum doubles to match.
      for (std::size_t i = 0; i < n; ++i) style->dashes.push_back(style->dashes[i]);
      sum *= 2;
    }
    // All zero (or unusable) draws solid, as the XPS viewer does.
    if (!valid || sum <= 0) {
      style->dashes.clear();
    } else {
      const double offset = NumberOf(path, Attr::kStrokeDashOffset, 0) * style->thickness;
      // Wraps the offset into [0, sum): offset -1 with sum 9 gives fmod(-1,9) = -1, then 8, then
      // 8.
      style->dashOffset = std::fmod(std::fmod(offset, sum) + sum, sum);
    }
  }
  // cairo has one cap for every end. Dashed lines take the dash cap at every end (figure ends
  // included); solid lines whose two ends agree take that cap; other solid lines are stroked
  // flat and get their caps drawn as shapes (on plain geometry: with unstroked segments the
  // start cap serves for all ends).
  style->startCap = CapOf(path.Get(Attr::kStrokeStartLineCap));
  style->endCap = CapOf(path.Get(Attr::kStrokeEndLineCap));
  // Round at both ends gives a round cap; Round with Flat on plain geometry gives capShapes.
  if (!style->dashes.empty()) {
    style->cap = CairoCap(CapOf(path.Get(Attr::kStrokeDashCap)));
  } else if (style->startCap == style->endCap && style->startCap != LineCap::kTriangle) {
    style->cap = CairoCap(style->startCap);
  } else if (geometry.plain) {
    style->capShapes = true;
  } else {
    style->cap = CairoCap(style->startCap);
  }
  return style;
}

bool PageBuilder::OpenPage(Frame& page) {
  double width = 0, height = 0;
  if (!ParseNumber(page.Get(Attr::kWidth), &width) ||
      !ParseNumber(page.Get(Attr::kHeight), &height) || width <= 0 || height <= 0 ||
      width > kMaxPageUnits || height > kMaxPageUnits)
    return Fail("the FixedPage has no usable Width and Height");
  // Without a device media size, the page size is turned from 1/96 inch to microns: 816 gives
  // 816·25400/96 = 215900.
  mediaWidth_ = device_.set && device_.mediaWidth > 0 ? device_.mediaWidth : width * 25400 / 96;
  mediaHeight_ = device_.set && device_.mediaHeight > 0 ? device_.mediaHeight : height * 25400 / 96;
  if (device_.resolutionX <= 0 || device_.resolutionY <= 0)
    return Fail("the page set-up has no resolution");
  placement_ = PlacePage(width, height, mediaWidth_, mediaHeight_, device_.rotationCode,
                         device_.resolutionX, device_.resolutionY);
  // Microns to device pixels: 215900·600/25400 = 5100; the 1e7 limit keeps the int conversion in
  // range.
  const DeviceBox media{
      0, 0, static_cast<int>(std::min(1e7, mediaWidth_ * device_.resolutionX / 25400)),
      static_cast<int>(std::min(1e7, mediaHeight_ * device_.resolutionY / 25400))};
  // The page's own edge, exactly (not widened for anti-aliasing as drawings are).
  const Rect exact = placement_.pageToDevice.Apply(Rect{0, 0, width, height});
  // The page box is the page's edge rounded to pixels and cut to the media.
  list_.page = {std::max(media.x0, static_cast<int>(std::lround(exact.x0))),
                std::max(media.y0, static_cast<int>(std::lround(exact.y0))),
                std::min(media.x1, static_cast<int>(std::lround(exact.x1))),
                std::min(media.y1, static_cast<int>(std::lround(exact.y1)))};
  page.ctm = placement_.pageToDevice;
  page.cull = Rect{static_cast<double>(list_.page.x0), static_cast<double>(list_.page.y0),
                   static_cast<double>(list_.page.x1), static_cast<double>(list_.page.y1)};
  page.opened = true;
  return true;
}

// Runs once per container; `opened` makes later calls do nothing.
bool PageBuilder::OpenContainer(Frame& frame, std::size_t index) {
  if (frame.opened) return true;
  if (frame.element == Element::kFixedPage) return OpenPage(frame);
  const Frame* parent = Parent(index);
  frame.opened = true;
  // The canvas's own RenderTransform applies first, then the parent's.
  frame.ctm = Then(MatrixOf(frame, Attr::kRenderTransform), parent->ctm);
  frame.aliased = parent->aliased || frame.Get(Attr::kEdgeMode) == "Aliased";
  frame.cull = parent->cull;
  const GeometryPtr clip = GeometryOf(frame, Attr::kClip);
  const double opacity = std::clamp(NumberOf(frame, Attr::kOpacity, 1), 0.0, 1.0);
  const BrushPtr mask = MaskOf(frame);
  if (!frame.ctm.IsInvertible()) {
    frame.cull = Rect::Empty();  // a canvas squeezed flat shows nothing
    return true;
  }
  if (clip) frame.cull = frame.cull.Intersect(frame.ctm.Apply(clip->Bounds()));
  if (opacity <= 0) frame.cull = Rect::Empty();
  // A group is needed only for a clip, an opacity below 1 or a mask; otherwise children draw
  // straight into the list.
  if (frame.cull.IsEmpty() || (!clip && opacity >= 1 && !mask)) return true;
  DrawOp op;
  op.type = DrawOp::Type::kBeginGroup;
  op.ctm = frame.ctm;
  op.clip = clip;
  op.opacity = opacity;
  op.mask = mask && !mask->PaintsNothing() ? mask : nullptr;
  // A mask that paints nothing empties the cull; the pushed group is then dropped by CloseCanvas
  // as empty.
  if (mask && mask->PaintsNothing()) frame.cull = Rect::Empty();
  // groupOp is the BeginGroup's index, used by CloseCanvas.
  frame.groupOp = static_cast<int>(list_.ops.size());
  list_.ops.push_back(std::move(op));
  return true;
}

void PageBuilder::CloseCanvas(Frame& canvas, Frame* parent) {
  // The canvas's paint bounds reach the parent in the parent's space, via its own RenderTransform
  // only.
  if (parent) parent->local.Add(MatrixOf(canvas, Attr::kRenderTransform).Apply(canvas.local));
  if (canvas.groupOp >= 0) {
    DrawOp& begin = list_.ops[static_cast<std::size_t>(canvas.groupOp)];
    // The canvas's bounding box, for a mask's relative viewport, is that of its content: the
    // mask is placed now that the content is known.
    const bool empty = canvas.content.IsEmpty();
    if (begin.mask && !empty) begin.mask = PlacedMask(begin.mask, canvas.local, canvas.ctm);
    if (empty || (begin.mask && begin.mask->PaintsNothing())) {
      // An empty group, or one its mask hides: dropped.
      list_.ops.resize(static_cast<std::size_t>(canvas.groupOp));
      return;
    }
    begin.box = BoxOf(canvas.content, list_.page);
    // The BeginGroup records where its EndGroup sits.
    begin.end = static_cast<uint32_t>(list_.ops.size());
    DrawOp end;
    end.type = DrawOp::Type::kEndGroup;
    list_.ops.push_back(std::move(end));
  }
  // Reached only when the group was kept or never made, so a dropped canvas adds nothing to the
  // parent's content.
  if (parent) parent->content.Add(canvas.content);
}

void PageBuilder::EmitPath(Frame& path, Frame& parent) {
  EmitShape(path, parent, BrushOf(path, Attr::kFill), BrushOf(path, Attr::kStroke),
            GeometryOf(path, Attr::kData));
}

void PageBuilder::EmitGlyphs(Frame& glyphs, Frame& parent) {
  // No drawing without a cull area, fonts, a fill that paints, or a face for FontUri.
  if (parent.cull.IsEmpty() || !fonts_) return;
  BrushPtr fill = BrushOf(glyphs, Attr::kFill);
  if (!fill || fill->PaintsNothing()) return;
  FontFace* font = fonts_->Face(glyphs.Get(Attr::kFontUri));
  if (!font) return;
  const std::string_view bytes = glyphs.Get(Attr::kUnicodeString);
  GlyphRun run;
  run.text = UnescapeUnicodeString(std::u16string_view(
      reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t)));
  run.indices = glyphs.Get(Attr::kIndices);
  run.emSize = NumberOf(glyphs, Attr::kFontRenderingEmSize, 0);
  run.origin = {NumberOf(glyphs, Attr::kOriginX, 0), NumberOf(glyphs, Attr::kOriginY, 0)};
  run.sideways = BoolOf(glyphs.Get(Attr::kIsSideways), false);
  // An odd level reads right to left: 1 does, 2 does not.
  run.rightToLeft = static_cast<long long>(NumberOf(glyphs, Attr::kBidiLevel, 0)) % 2 != 0;
  const std::string_view style = glyphs.Get(Attr::kStyleSimulations);
  run.bold = style == "BoldSimulation" || style == "BoldItalicSimulation";
  run.italic = style == "ItalicSimulation" || style == "BoldItalicSimulation";
  EmitShape(glyphs, parent, std::move(fill), nullptr, LayOutGlyphRun(run, *font));
}

DrawOp* PageBuilder::EmitShape(Frame& element, Frame& parent, BrushPtr fill, BrushPtr stroke,
                               GeometryPtr geometry) {
  // Cheap checks come first: an empty cull, a flat transform, zero opacity, nothing to paint or no
  // geometry each draw nothing.
  if (parent.cull.IsEmpty()) return nullptr;
  const Matrix transform = MatrixOf(element, Attr::kRenderTransform);
  const Matrix ctm = Then(transform, parent.ctm);
  if (!ctm.IsInvertible()) return nullptr;
  const double opacity = std::clamp(NumberOf(element, Attr::kOpacity, 1), 0.0, 1.0);
  if (opacity <= 0) return nullptr;
  if (fill && fill->PaintsNothing()) fill = nullptr;
  if (stroke && stroke->PaintsNothing()) stroke = nullptr;
  if (!fill && !stroke) return nullptr;
  if (!geometry || geometry->Empty()) return nullptr;
  const Rect bounds = geometry->Bounds();

  DrawOp op;
  op.ctm = ctm;
  op.aliased = parent.aliased || element.Get(Attr::kEdgeMode) == "Aliased";
  op.opacity = opacity;
  op.geometry = std::move(geometry);
  Rect local = bounds;
  if (stroke) {
    op.strokeStyle = StrokeOf(element, *op.geometry);
    op.stroke = std::move(stroke);  // placed below
    // Device reach of the stroke: half the thickness, times the miter limit for miter joins, times
    // 1.5 for square or drawn caps; thickness 2 with limit 10 reaches 10.
    double reach = op.strokeStyle->thickness / 2;
    if (op.strokeStyle->join == CAIRO_LINE_JOIN_MITER) reach *= op.strokeStyle->miterLimit;
    if (op.strokeStyle->cap == CAIRO_LINE_CAP_SQUARE || op.strokeStyle->capShapes) reach *= 1.5;
    local = local.Expanded(reach);
  }
  // What the element paints, strokes to half their thickness (not their miters' reach).
  parent.local.Add(
      transform.Apply(op.stroke ? bounds.Expanded(op.strokeStyle->thickness / 2) : bounds));
  Rect device = ctm.Apply(local);
  op.clip = GeometryOf(element, Attr::kClip);
  if (op.clip) device = device.Intersect(ctm.Apply(op.clip->Bounds()));
  // One pixel beyond the cull leaves room for anti-aliasing.
  device = device.Intersect(parent.cull.Expanded(1));
  op.box = BoxOf(device, list_.page);
  // No pixels left on the page: nothing drawn.
  if (op.box.x1 <= op.box.x0) return nullptr;
  // Tiles are drawn only for what reaches the page.
  op.mask = PlacedMask(MaskOf(element), bounds, ctm);
  if (op.mask && op.mask->PaintsNothing()) return nullptr;
  // Content is recorded only once the shape is sure to draw.
  parent.content.Add(device);
  op.stroke = Placed(std::move(op.stroke), bounds, ctm);
  if (fill && fill->NeedsBounds()) fill = fill->ForBounds(bounds);
  if (DrawsVisualFill(op, fill)) {
    EmitVisualFill(std::move(op), *fill);  // groups around the visual's own operations
    return nullptr;
  }
  op.fill = Placed(std::move(fill), bounds, ctm);
  // The pointer stays valid only until list_.ops next grows.
  return &list_.ops.emplace_back(std::move(op));
}

}  // namespace kx::maker
