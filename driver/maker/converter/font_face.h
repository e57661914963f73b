// A font face read from the document, for Glyphs: the character map, the advances and the
// glyph outlines (unhinted, in ems, y up), each outline decomposed once per page.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "geometry.h"
#include "glyph_mask.h"

namespace kx::maker {

class FontFace : public std::enable_shared_from_this<FontFace> {
 public:
  using Bytes = std::shared_ptr<const uint8_t>;  // the font file, kept while a face uses it
  // Null when FreeType cannot read face `faceIndex` of the `size` bytes.
  static std::shared_ptr<FontFace> Load(FT_Library library, Bytes bytes, std::size_t size,
                                        int faceIndex);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The glyph of a character through the Unicode cmap, else the symbol cmap (also at U+F000
  // and up), else the Macintosh one; 0 (the missing glyph) when none has it.
  unsigned GlyphOf(char32_t c) const;
  // The advance in ems, across (vertical: down); false when FreeType fails.
  bool Advance(unsigned glyph, bool vertical, double* ems) const;
  double ascender() const;  // ems
  // The outline in ems (y up), emboldened by 2 % of the em when `bold`; null on a FreeType
  // error.
  const Geometry* Outline(unsigned glyph, bool bold);
  static unsigned OutlineKey(unsigned glyph, bool bold) { return glyph * 2 + (bold ? 1 : 0); }
  // Where this face's glyph masks are kept (its own cache unless the job shares one); used by
  // one thread at a time, as the outlines are.
  GlyphMaskCache& masks();
  void ShareMasks(std::shared_ptr<GlyphMaskCache> masks) { masks_ = std::move(masks); }
  uint64_t serial() const { return serial_; }  // no two faces of the process have the same

 private:
  FontFace(Bytes bytes, FT_Face face);
  Bytes bytes_;
  FT_Face face_;
  FT_CharMap unicode_ = nullptr, symbol_ = nullptr, roman_ = nullptr;
  std::unordered_map<unsigned, std::unique_ptr<Geometry>> outlines_;  // by OutlineKey
  std::shared_ptr<GlyphMaskCache> masks_;
  uint64_t serial_;
};

}  // namespace kx::maker
