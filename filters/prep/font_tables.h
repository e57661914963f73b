// Reading an OpenType font's bytes: its line metrics, a character's glyph from the full Unicode
// character map, and one font taken out of a collection as a font file of its own. Every offset
// and length read from the bytes is checked against them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "winerror.h"

namespace kx {

using FontBytes = std::span<const std::uint8_t>;

// Fractions of the em; the defaults stand for a font that lacks OS/2, head or post.
struct LineMetrics {
  float strikeoutPosition = 0.052083336f;
  float strikeoutThickness = 0.0625f;
  float underlinePosition = -0.28125f;
  float underlineThickness = 0.0625f;
};

LineMetrics ReadFontLineMetrics(FontBytes font);

// The glyph of codePoint in the font's format 12 character map; false when there is none.
bool FindFormat12Glyph(FontBytes font, char32_t codePoint, std::uint32_t* glyph);

// The font of the collection whose full name (name ID 4, Windows Unicode) is faceName, an at
// sign before faceName ignored, as a single font file. E_FAIL when no font has that name or the
// collection is malformed.
HRESULT ExtractCollectionFont(FontBytes collection, std::u16string_view faceName,
                              std::vector<std::uint8_t>* font);

}  // namespace kx
