// Lays out one Glyphs element and turns it into outlines in element space: the Indices entries
// (clusters, glyph ids, advances, offsets) over the UnicodeString's UTF-16 code units, the
// characters left after the last entry as one glyph each, the pen moving left for right-to-left
// runs, glyphs turned on their side, and the bold and italic simulations.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "font_face.h"
#include "geometry.h"

namespace kx::maker {

struct GlyphRun {
  std::u16string_view text;  // UnicodeString with its "{}" escape removed
  std::string_view indices;
  double emSize = 0;
  Point origin;
  bool sideways = false;
  bool rightToLeft = false;  // odd BidiLevel
  bool bold = false;
  bool italic = false;
};

// Where the glyphs of a run land, for drawing them from rasterised masks: each glyph's outline
// (ems, y up) goes through `shape`, then moves to its `origin` (element space).
struct GlyphPlacement {
  struct Glyph {
    unsigned key;             // the glyph's outline key in its face (see FontFace::Outline)
    const Geometry* outline;  // kept by the face, which the placement holds
    Point origin;
  };
  std::shared_ptr<FontFace> font;
  bool bold = false;
  Matrix shape;  // no translation
  std::vector<Glyph> glyphs;
};

// Em sizes above this (page units, about 26 m) draw nothing.
inline constexpr double kMaxEmSize = 1e5;
// No run has more glyphs than this.
inline constexpr std::size_t kMaxRunGlyphs = 1 << 16;

// The outlines (fill rule NonZero); null when nothing is to be drawn or the font fails. With
// `placement`, also where each glyph that has an outline lands.
GeometryPtr LayOutGlyphRun(const GlyphRun& run, FontFace& font,
                           GlyphPlacement* placement = nullptr);

// "{}" at the start of a UnicodeString escapes a text that begins with '{'.
std::u16string_view UnescapeUnicodeString(std::u16string_view text);

}  // namespace kx::maker
