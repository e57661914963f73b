// Builds one page's display list from the markup events as the rip filter feeds them: an
// element's start, its attributes (in any order), its children, its end. Values given as
// attributes, as property elements (<Path.Fill>...) or as {StaticResource key} references to
// the page's and canvases' resource dictionaries (remote dictionaries arrive as one more
// ResourceDictionary in the same place) are all read the same way. Glyphs are drawn as the
// outlines of their glyphs, with fonts from the page's FontCache; image brushes paint images
// from its ImageCache; the visual of a visual brush (a Canvas, Path or Glyphs inside the brush
// or a dictionary) is built as a display list of its own. Structural faults (no FixedPage root or
// no usable size, an end that does not match its start, nesting deeper than kMaxDepth) fail the
// page; faults inside a value (a colour or geometry that does not parse) only lose that value.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "brush.h"
#include "color_profile.h"
#include "display_list.h"
#include "font_cache.h"
#include "geometry.h"
#include "image_cache.h"
#include "markup_names.h"
#include "page_placement.h"
#include "visual_tile.h"

namespace kx::maker {

// The page set-up (XpsSetPageDevice); `set` is false until it arrives, and then the media is the
// page's own size at 600 dpi.
struct PageDevice {
  bool set = false;
  int mediaWidth = 0;   // microns
  int mediaHeight = 0;  // microns
  int resolutionX = 600;
  int resolutionY = 600;
  int rotationCode = 2;
  int planesCode = 3;
  int bitsPerPixel = 8;
};

class PageBuilder {
 public:
  static constexpr int kMaxDepth = 256;
  // Operations of visuals copied into a page where they fill an element (EmitVisualFill).
  static constexpr uint64_t kMaxInlinedOps = uint64_t{1} << 18;

  explicit PageBuilder(const PageDevice& device) : device_(device) {}

  // Each false when the page cannot be built; error() says why.
  bool StartElement(std::string_view qualifiedName);
  bool Attribute(std::string_view qualifiedName, std::string_view value);
  // The UnicodeString value arrives as UTF-16.
  bool UnicodeAttribute(std::u16string_view value);
  void SetFonts(FontCache* fonts) { fonts_ = fonts; }
  void SetProfiles(ProfileCache* profiles) { profiles_ = profiles; }  // for ContextColor
  void SetImages(ImageCache* images) { images_ = images ? images : &noImages_; }
  bool EndElement(std::string_view qualifiedName);  // the named element, which must be open
  bool EndCurrent();                                // the element started last

  bool complete() const { return complete_; }  // the FixedPage has ended
  const std::string& error() const { return error_; }
  const DisplayList& list() const { return list_; }
  DisplayList& list() { return list_; }
  const Placement& placement() const { return placement_; }
  double mediaWidth() const { return mediaWidth_; }  // microns
  double mediaHeight() const { return mediaHeight_; }

  using GeometryValue = std::shared_ptr<Geometry>;
  using Value =
      std::variant<std::monostate, BrushPtr, GeometryPtr, Matrix, GradientStop, VisualPtr>;

 private:
  enum class Kind : uint8_t { kSkip, kTransparent, kProperty, kElement };

  struct Frame {
    Kind kind = Kind::kSkip;
    Element element = Element::kUnknown;
    Attr property = Attr::kNone;  // kProperty: which property of the owner
    std::string name;
    uint64_t attrMask = 0;
    std::array<std::string, kAttrCount> attrs;
    uint64_t propMask = 0;
    std::array<Value, kAttrCount> props;
    std::vector<Value> items;  // stops of a gradient, values of a property element
    // FixedPage and Canvas
    bool drawable = false;
    bool opened = false;
    bool aliased = false;
    bool visualRoot = false;  // the top drawing of a brush's visual
    int groupOp = -1;
    Matrix ctm;
    Rect cull = Rect::Empty();     // device area the element's drawing may reach
    Rect content = Rect::Empty();  // device area its drawing does reach
    Rect local = Rect::Empty();    // bounds of what its drawing paints, in its own space
    // PathGeometry and PathFigure
    std::shared_ptr<Geometry> geometry;
    std::optional<GeometryBuilder> builder;

    void Reset();
    bool Has(Attr a) const { return attrMask & (uint64_t{1} << static_cast<int>(a)); }
    std::string_view Get(Attr a) const {
      return Has(a) ? std::string_view(attrs[static_cast<int>(a)]) : std::string_view();
    }
    const Value* Prop(Attr a) const {
      return propMask & (uint64_t{1} << static_cast<int>(a)) ? &props[static_cast<int>(a)]
                                                             : nullptr;
    }
  };

  bool Fail(std::string message);
  Frame& Push();
  static constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);
  // The nearest frame below `index` that is not transparent (AlternateContent, Fallback).
  std::size_t ParentIndex(std::size_t index) const;
  Frame* Parent(std::size_t index);
  bool Finish(std::size_t index);

  bool OpenContainer(Frame& frame, std::size_t index);
  bool OpenPage(Frame& page);
  void EmitPath(Frame& path, Frame& parent);
  void EmitGlyphs(Frame& glyphs, Frame& parent);
  // The operation added, or null when the shape draws nothing.
  DrawOp* EmitShape(Frame& element, Frame& parent, BrushPtr fill, BrushPtr stroke,
                    GeometryPtr geometry);
  void CloseCanvas(Frame& canvas, Frame* parent);
  void Deliver(Frame& frame, std::size_t index, Value value);

  const Value* Lookup(std::string_view key) const;
  template <typename T, typename Parse>
  T ValueOf(const Frame& f, Attr a, Parse parse) const;
  Matrix MatrixOf(const Frame& f, Attr a) const;
  BrushPtr BrushOf(const Frame& f, Attr a) const;
  GeometryPtr GeometryOf(const Frame& f, Attr a) const;
  VisualPtr VisualOf(const Frame& f, Attr a) const;  // inline or a resource, never text
  BrushPtr MaskOf(const Frame& f) const;
  BrushPtr PlacedMask(BrushPtr mask, const Rect& bounds, const Matrix& ctm);
  double NumberOf(const Frame& f, Attr a, double fallback) const;
  std::shared_ptr<const StrokeStyle> StrokeOf(const Frame& path, const Geometry& geometry) const;

  void BeginVisual(Frame& holder);
  VisualPtr EndVisual(const Frame& holder);
  BrushPtr MakeImageBrush(const Frame& f);
  BrushPtr MakeVisualBrush(const Frame& f);
  BrushPtr MakeTileBrush(const Frame& f, TileFill fill);
  BrushPtr Placed(BrushPtr brush, const Rect& bounds, const Matrix& ctm);
  bool DrawsVisualFill(const DrawOp& op, const BrushPtr& fill) const;
  void EmitVisualFill(DrawOp op, const Brush& fill);

  BrushPtr MakeSolid(const Frame& f) const;
  BrushPtr MakeGradient(const Frame& f) const;
  GeometryPtr MakePathGeometry(Frame& f) const;
  void AddSegment(const Frame& segment, Frame& figure) const;
  void StartFigure(Frame& figure) const;

  PageDevice device_;
  FontCache* fonts_ = nullptr;
  ProfileCache* profiles_ = nullptr;
  ImageCache noImages_{nullptr, nullptr};  // fetches nothing; the budget of derived surfaces
  ImageCache* images_ = &noImages_;
  uint64_t inlinedOps_ = 0;
  VisualTiles tiles_{[this](uint64_t pixels) { return images_->Reserve(pixels); }};
  std::vector<DisplayList> outerLists_;  // the lists of the drawings around open visuals
  std::deque<Frame> frames_;             // reused; a deque keeps references stable as it grows
  std::size_t depth_ = 0;
  std::vector<std::unordered_map<std::string, Value>> scopes_;
  DisplayList list_;
  Placement placement_;
  double mediaWidth_ = 0, mediaHeight_ = 0;
  bool started_ = false;
  bool complete_ = false;
  std::string error_;
};

}  // namespace kx::maker
