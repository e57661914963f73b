// The fonts of one page, fetched through the rip filter's GetXPSFontData once per font part
// and kept by FontUri (a "#n" fragment picks face n of a collection). A font that cannot be
// fetched or read is remembered as missing, so it is asked for once.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "font_face.h"
#include "kxmaker.h"

namespace kx::maker {

class FontCache {
 public:
  // Font files larger than this are refused.
  static constexpr DWORD kMaxFontBytes = 64u << 20;

  FontCache(IFixedPage* page, GetXPSFontDataFn fetch);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  FontFace* Face(std::string_view fontUri);  // null when there is none to draw with

  // The part and the face index of a FontUri ("a.ttf#1" is face 1 of a.ttf).
  static std::string_view PartOf(std::string_view fontUri, int* faceIndex);

 private:
  struct File {
    FontFace::Bytes bytes;
    std::size_t size = 0;
  };
  const File& Fetch(const std::string& part);

  IFixedPage* page_;
  GetXPSFontDataFn fetch_;
  FT_Library library_ = nullptr;
  std::unordered_map<std::string, File> files_;
  std::unordered_map<std::string, std::shared_ptr<FontFace>> faces_;
};

}  // namespace kx::maker
