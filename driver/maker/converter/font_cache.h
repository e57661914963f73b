// The fonts of a job, fetched through the rip filter's GetXPSFontData once per font part and
// kept between pages by the part's resolved name (see resource_key.h), each face parsed once
// (a "#n" fragment of a FontUri picks face n of a collection). Fonts stay while their files
// add up to no more than the budget (and are no more than kMaxParts); past it, the least
// recently used are let go when the next page starts (never during a page, whose runs may still use
// them). A font that cannot be fetched or read is remembered as missing, so it is asked for once.
// Obfuscated fonts arrive restored from the fetch; their names are GUIDs, so a name stands for one
// font.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <list>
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
  // The font files kept between pages, and how many parts (missing ones too).
  static constexpr std::size_t kDefaultBudget = 64u << 20;
  static constexpr std::size_t kMaxParts = 4096;

  explicit FontCache(IFixedPage* page = nullptr, GetXPSFontDataFn fetch = nullptr,
                     std::size_t budget = kDefaultBudget);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The page now converted: where its fonts come from. Trims the cache to its budget.
  void SetSource(IFixedPage* page, GetXPSFontDataFn fetch);

  FontFace* Face(std::string_view fontUri);  // null when there is none to draw with

  std::size_t bytes() const { return bytes_; }  // of the font files kept
  std::size_t parts() const { return files_.size(); }

  // The part and the face index of a FontUri ("a.ttf#1" is face 1 of a.ttf).
  static std::string_view PartOf(std::string_view fontUri, int* faceIndex);

 private:
  struct File {
    FontFace::Bytes bytes;  // null: missing or unreadable
    std::size_t size = 0;
    std::unordered_map<int, std::shared_ptr<FontFace>> faces;  // null: no such face
    std::list<std::string>::iterator use;                      // its place in uses_
  };
  File& Fetch(std::string_view part);
  void Trim();

  IFixedPage* page_ = nullptr;
  std::string pageName_;
  GetXPSFontDataFn fetch_ = nullptr;
  std::size_t budget_;
  FT_Library library_ = nullptr;
  std::unordered_map<std::string, File> files_;  // by resolved part name
  std::list<std::string> uses_;                  // most recently used first
  std::size_t bytes_ = 0;
  // The glyph masks of all the job's faces, within one budget.
  std::shared_ptr<GlyphMaskCache> masks_ = std::make_shared<GlyphMaskCache>();
};

}  // namespace kx::maker
