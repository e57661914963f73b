// Text measured with the font's design advances scaled to the em in pixels, each character's
// advance rounded to a whole pixel as the display does.
#include <algorithm>
#include <cmath>

#include "gdi_objects.h"
#include "winbase.h"

// After ft2build.h, which gdi_objects.h includes.
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace kx::gdi {
namespace {

// Font units times pixels per em over units per em, rounded to the nearest pixel: 1229 units at 16
// pixels in a 2048 em is 9.6, giving 10. units_per_EM is nonzero for every font
// CreateFontIndirectW hands out.
LONG Scale(long units, const Font& font) {
  return static_cast<LONG>(
      std::lround(static_cast<double>(units) * font.pixelsPerEm / font.face->units_per_EM));
}

// The design advance of the glyph the face maps the character to, unscaled by FreeType and scaled
// here; a failed lookup gives 0.
LONG Advance(const Font& font, char32_t codePoint) {
  FT_UInt glyph = FT_Get_Char_Index(font.face, codePoint);
  FT_Fixed advance = 0;
  if (FT_Get_Advance(font.face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return Scale(advance, font);
}

struct VerticalMetrics {
  LONG ascent;
  LONG descent;
  LONG lineGap;
};

// Ascent and descent start from the face's values, replaced by the OS/2 Windows metrics when their
// sum is positive; the line gap is what the face height leaves over the face's own ascent and
// descent, never below 0.
VerticalMetrics Vertical(const Font& font) {
  FT_Face face = font.face;
  long ascent = face->ascender;
  long descent = -face->descender;
  long lineGap = std::max<long>(0, face->height - (ascent + descent));
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  return {Scale(ascent, font), Scale(descent, font), Scale(lineGap, font)};
}

}  // namespace
}  // namespace kx::gdi

using namespace kx::gdi;

extern "C" {

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
  Font* font = SelectedFont(hdc);
  // Without a font, SelectedFont has already set the error; any other bad argument sets
  // ERROR_INVALID_PARAMETER. A count of 0 measures 0 wide and allows a null string.
  if (!font || !psizl || c < 0 || (c > 0 && !lpString)) {
    if (font) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG width = 0;
  for (int i = 0; i < c; ++i) {
    char32_t unit = lpString[i];
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is measured as itself.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < c && lpString[i + 1] >= 0xDC00 &&
        lpString[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (lpString[++i] - 0xDC00);
    }
    // Each advance is rounded before summing, so the width is the sum of whole-pixel advances.
    width += Advance(*font, unit);
  }
  VerticalMetrics vertical = Vertical(*font);
  psizl->cx = width;
  // The height is ascent plus descent, without the line gap.
  psizl->cy = vertical.ascent + vertical.descent;
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
  Font* font = SelectedFont(hdc);
  if (!font || !lptm) return FALSE;
  FT_Face face = font->face;
  VerticalMetrics vertical = Vertical(*font);
  *lptm = TEXTMETRICW{};
  lptm->tmAscent = vertical.ascent;
  lptm->tmDescent = vertical.descent;
  lptm->tmHeight = vertical.ascent + vertical.descent;
  // The cell height less the em: ascent 15 and descent 4 at 16 pixels per em give 3.
  lptm->tmInternalLeading = std::max<LONG>(0, lptm->tmHeight - font->pixelsPerEm);
  lptm->tmExternalLeading = vertical.lineGap;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  lptm->tmAveCharWidth =
      os2 && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, *font) : Advance(*font, U'x');
  lptm->tmMaxCharWidth = Scale(face->max_advance_width, *font);
  // A weight of 0 is reported as FW_NORMAL.
  lptm->tmWeight = font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL;
  lptm->tmDigitizedAspectX = kDisplayPixelsPerInch;
  lptm->tmDigitizedAspectY = kDisplayPixelsPerInch;
  lptm->tmFirstChar = u' ';
  lptm->tmLastChar = u'\xFFFD';
  lptm->tmDefaultChar = u'?';
  lptm->tmBreakChar = u' ';
  lptm->tmItalic = font->logFont.lfItalic ? 0xFF : 0;
  lptm->tmUnderlined = font->logFont.lfUnderline ? 0xFF : 0;
  lptm->tmStruckOut = font->logFont.lfStrikeOut ? 0xFF : 0;
  // Variable pitch, TrueType, vector.
  lptm->tmPitchAndFamily = (FT_IS_FIXED_WIDTH(face) ? 0 : 0x01) | 0x02 | 0x04;
  lptm->tmCharSet = font->logFont.lfCharSet;
  return TRUE;
}
}
