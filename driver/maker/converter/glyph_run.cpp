#include "glyph_run.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "glyph_indices.h"

namespace kx::maker {
namespace {

// tan 20°: the italic simulation's lean.
constexpr double kItalicShear = 0.36397023426620234;
// Font advances grow with the bold simulation's wider outlines.
constexpr double kBoldAdvance = 1.02;

// Ems (y up) to element space (y down), leaning right for italics; turned on its side, the
// glyph's top faces the run's start.
Matrix ShapeOf(const GlyphRun& run) {
  Matrix m = Then(Matrix{1, 0, run.italic ? kItalicShear : 0, 1, 0, 0},
                  Matrix::Scale(run.emSize, -run.emSize));
  return run.sideways ? Then(m, Matrix{0, -1, 1, 0, 0, 0}) : m;
}

class Layout {
 public:
  Layout(const GlyphRun& run, FontFace& font, GlyphPlacement* placement)
      : run_(run), font_(font), placement_(placement), x_(run.origin.x), y_(run.origin.y) {
    out_->fillRule = FillRule::kNonZero;
  }

  // The character at `pos` (a surrogate pair read as one) and its length in code units.
  char32_t CharAt(std::size_t pos, std::size_t* units) const {
    const char16_t c = run_.text[pos];
    *units = 1;
    if (c >= 0xD800 && c < 0xDC00 && pos + 1 < run_.text.size()) {
      const char16_t low = run_.text[pos + 1];
      if (low >= 0xDC00 && low < 0xE000) {
        *units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    return c;
  }

  void Run() {
    const std::vector<GlyphEntry> entries = ParseIndices(run_.indices, kMaxRunGlyphs);
    std::size_t pos = 0;
    int clusterLeft = 0;  // entries still belonging to the open cluster
    std::optional<char32_t> clusterChar;
    for (const GlyphEntry& e : entries) {
      std::optional<char32_t> c;
      std::size_t units = 0;
      if (e.clusterStart) {
        if (pos < run_.text.size()) c = CharAt(pos, &units);
        pos = std::min(run_.text.size(), pos + static_cast<std::size_t>(e.codeUnits));
        clusterLeft = e.glyphCount - 1;
        clusterChar = c;
      } else if (clusterLeft > 0) {
        // The cluster's further glyphs without an id repeat its character's glyph.
        --clusterLeft;
        c = clusterChar;
      } else if (pos < run_.text.size()) {
        c = CharAt(pos, &units);
        pos += units;
      }
      const unsigned glyph = e.index >= 0 ? static_cast<unsigned>(e.index)
                             : c          ? font_.GlyphOf(*c)
                                          : 0;
      Place(glyph, e.advance, e.uOffset, e.vOffset);
    }
    for (std::size_t placed = entries.size(); pos < run_.text.size() && placed < kMaxRunGlyphs;
         ++placed) {
      std::size_t units = 0;
      const char32_t c = CharAt(pos, &units);
      pos += units;
      Place(font_.GlyphOf(c), std::nullopt, 0, 0);
    }
  }

  GeometryPtr Result() { return out_->Empty() ? nullptr : std::move(out_); }

 private:
  // A glyph id beyond the font (or one whose outline fails) draws nothing; the pen still moves
  // by the entry's own advance, and the rest of the run is drawn.
  void Place(unsigned glyph, std::optional<double> advance, double u, double v) {
    const double em = run_.emSize;
    const double d = run_.rightToLeft ? -1 : 1;
    double fontAdvance = 0;
    const Geometry* outline = nullptr;
    if (font_.Advance(glyph, run_.sideways, &fontAdvance))
      outline = font_.Outline(glyph, run_.bold);
    if (!outline) {
      x_ += d * (advance ? *advance * em / 100 : 0);
      return;
    }
    if (run_.bold) fontAdvance *= kBoldAdvance;
    const unsigned key = FontFace::OutlineKey(glyph, run_.bold);

    Matrix m = ShapeOf(run_);
    if (run_.sideways) {
      // Hung from its top centre.
      double across = 0;
      font_.Advance(glyph, false, &across);
      m = Then(m, Matrix::Translate(font_.ascender() * em, across * em / 2));
    }
    // Right to left, the glyph's own advance box ends at the pen.
    const double gx = x_ + d * u * em / 100 - (run_.rightToLeft ? fontAdvance * em : 0);
    m = Then(m, Matrix::Translate(gx, y_ - v * em / 100));
    if (!outline->Empty()) {
      Geometry placed = *outline;
      placed.Transform(m);
      out_->Append(placed);
      if (placement_) placement_->glyphs.push_back({key, outline, {m.dx, m.dy}});
    }
    x_ += d * (advance ? *advance * em / 100 : fontAdvance * em);
  }

  const GlyphRun& run_;
  FontFace& font_;
  GlyphPlacement* placement_;
  double x_, y_;
  std::shared_ptr<Geometry> out_ = std::make_shared<Geometry>();
};

}  // namespace

std::u16string_view UnescapeUnicodeString(std::u16string_view text) {
  return text.starts_with(u"{}") ? text.substr(2) : text;
}

GeometryPtr LayOutGlyphRun(const GlyphRun& run, FontFace& font, GlyphPlacement* placement) {
  if (!std::isfinite(run.emSize) || run.emSize <= 0 || run.emSize > kMaxEmSize ||
      !std::isfinite(run.origin.x) || !std::isfinite(run.origin.y))
    return nullptr;
  if (placement) {
    placement->font = font.shared_from_this();
    placement->bold = run.bold;
    placement->shape = ShapeOf(run);
    placement->glyphs.clear();
  }
  Layout layout(run, font, placement);
  layout.Run();
  return layout.Result();
}

}  // namespace kx::maker
