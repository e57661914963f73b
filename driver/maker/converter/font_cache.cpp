#include "font_cache.h"

#include <charconv>
#include <cstdlib>

namespace kx::maker {
namespace {

void* Allocate(DWORD size) {
  return size == 0 || size > FontCache::kMaxFontBytes ? nullptr : std::malloc(size);
}

void Release(void* buffer) { std::free(buffer); }

}  // namespace

FontCache::FontCache(IFixedPage* page, GetXPSFontDataFn fetch) : page_(page), fetch_(fetch) {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontCache::~FontCache() {
  faces_.clear();  // before the library they were made with
  if (library_) FT_Done_FreeType(library_);
}

std::string_view FontCache::PartOf(std::string_view fontUri, int* faceIndex) {
  *faceIndex = 0;
  const std::size_t hash = fontUri.rfind('#');
  if (hash == std::string_view::npos) return fontUri;
  const std::string_view fragment = fontUri.substr(hash + 1);
  int index = 0;
  const auto [end, ec] = std::from_chars(fragment.data(), fragment.data() + fragment.size(), index);
  if (ec == std::errc() && end == fragment.data() + fragment.size() && index >= 0)
    *faceIndex = index;
  return fontUri.substr(0, hash);
}

const FontCache::File& FontCache::Fetch(const std::string& part) {
  if (const auto it = files_.find(part); it != files_.end()) return it->second;
  File& file = files_[part];
  BYTE* buffer = nullptr;
  DWORD size = 0;
  // A failing fetch has released what it allocated; only a success hands a buffer over.
  if (fetch_ &&
      fetch_(&Allocate, &Release, page_, part.c_str(), nullptr, nullptr, &buffer, &size) &&
      buffer) {
    file.bytes =
        FontFace::Bytes(buffer, [](const uint8_t* b) { std::free(const_cast<uint8_t*>(b)); });
    file.size = size;
    if (size == 0 || size > kMaxFontBytes) file.bytes.reset();
  }
  return file;
}

FontFace* FontCache::Face(std::string_view fontUri) {
  const std::string key(fontUri);
  if (const auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  std::shared_ptr<FontFace>& face = faces_[key];
  int index = 0;
  const std::string part(PartOf(fontUri, &index));
  if (!library_ || part.empty()) return nullptr;
  const File& file = Fetch(part);
  if (file.bytes) face = FontFace::Load(library_, file.bytes, file.size, index);
  return face.get();
}

}  // namespace kx::maker
