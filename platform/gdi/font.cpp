// Fonts: a LOGFONTW resolved to a font file through fontconfig and opened with FreeType at the
// pixel size the LOGFONTW asks for on the display.
#include <algorithm>
#include <mutex>
#include <new>

#include "font_match.h"
#include "gdi_objects.h"
#include "winbase.h"

// After ft2build.h, which gdi_objects.h includes.
#include FT_TRUETYPE_TABLES_H

namespace kx::gdi {
namespace {

// One FreeType library for the process; opening and closing faces is serialised on it, each
// face is then used by one thread at a time.
struct Library {
  std::mutex mutex;
  FT_Library library = nullptr;
};

Library& TheLibrary() {
  static Library* library = [] {
    auto* made = new Library;
    if (FT_Init_FreeType(&made->library) != 0) made->library = nullptr;
    return made;
  }();
  return *library;
}

// The em in pixels: a negative height is the em itself, a positive one the cell height.
int PixelsPerEm(const LOGFONTW& logFont, FT_Face face) {
  if (logFont.lfHeight < 0) return -logFont.lfHeight;
  int height = logFont.lfHeight ? logFont.lfHeight : 16;
  int cell = face->ascender - face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    cell = os2->usWinAscent + os2->usWinDescent;
  }
  if (cell <= 0) return height;
  return std::max(
      1, static_cast<int>((static_cast<long long>(height) * face->units_per_EM + cell / 2) / cell));
}

}  // namespace

Font::~Font() {
  if (!face) return;
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  FT_Done_Face(face);
}

}  // namespace kx::gdi

using namespace kx::gdi;

extern "C" HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ResolvedFont resolved;
  if (!ResolveFontFile(*lplf, &resolved)) return nullptr;
  auto* font = new (std::nothrow) Font;
  if (!font) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  font->logFont = *lplf;
  font->file = resolved.file;
  font->faceIndex = resolved.faceIndex;
  Library& library = TheLibrary();
  {
    std::lock_guard lock(library.mutex);
    if (!library.library ||
        FT_New_Memory_Face(library.library, font->file->data(),
                           static_cast<FT_Long>(font->file->size()),
                           static_cast<FT_Long>(font->faceIndex), &font->face) != 0) {
      font->face = nullptr;
    }
  }
  if (!font->face || !font->face->units_per_EM) {
    delete font;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  font->pixelsPerEm = PixelsPerEm(*lplf, font->face);
  return reinterpret_cast<HFONT>(static_cast<GdiObject*>(font));
}
