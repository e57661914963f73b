/*
 * Caches font files fetched through the page's resource function, keyed by ResourceKey of the page
 * name and part, most recently used at the front of `uses_`. Trim drops entries from the back
 * until both the byte budget and the part count hold. Face splits the URI into part and face
 * index, fetches the file once, and loads each face index once. Failed fetches and loads are kept
 * as empty entries, so each is traced once until evicted.
 */
#include "font_cache.h"

#include <charconv>
#include <cstdlib>

#include "converter_trace.h"
#include "resource_key.h"

namespace kx::maker {
namespace {

// Refusing zero or oversized sizes makes the fetch fail instead of allocating.
void* Allocate(DWORD size) {
  return size == 0 || size > FontCache::kMaxFontBytes ? nullptr : std::malloc(size);
}

void Release(void* buffer) { std::free(buffer); }

}  // namespace

FontCache::FontCache(IFixedPage* page, GetXPSFontDataFn fetch, std::size_t budget)
    : budget_(budget) {
  // Without a library, Face returns null for every font.
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  SetSource(page, fetch);
}

FontCache::~FontCache() {
  files_.clear();  // the faces before the library they were made with
  if (library_) FT_Done_FreeType(library_);
}

void FontCache::SetSource(IFixedPage* page, GetXPSFontDataFn fetch) {
  page_ = page;
  pageName_ = PageNameOf(page);
  fetch_ = fetch;
  // Trimming happens only here, so within one page the cache may grow past its budget.
  Trim();
}

void FontCache::Trim() {
  while ((bytes_ > budget_ || files_.size() > kMaxParts) && !uses_.empty()) {
    const auto it = files_.find(uses_.back());
    bytes_ -= it->second.size;
    files_.erase(it);
    uses_.pop_back();
  }
}

// "a.ttf#2" gives part "a.ttf" and index 2. A fragment that is not a whole non-negative number
// that fits, such as "#x" or "#-1", still cuts the part but leaves index 0.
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

FontCache::File& FontCache::Fetch(std::string_view part) {
  std::string key = ResourceKey(pageName_, part);
  if (const auto it = files_.find(key); it != files_.end()) {
    // A hit moves its key to the front without changing the byte count.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return it->second;
  }
  // The entry is made before fetching, so a failure is remembered rather than retried.
  uses_.push_front(key);
  File& file = files_[std::move(key)];
  file.use = uses_.begin();
  BYTE* buffer = nullptr;
  DWORD size = 0;
  const std::string name(part);
  // A failing fetch has released what it allocated; only a success hands a buffer over.
  if (fetch_ &&
      fetch_(&Allocate, &Release, page_, name.c_str(), nullptr, nullptr, &buffer, &size) &&
      buffer) {
    file.bytes =
        FontFace::Bytes(buffer, [](const uint8_t* b) { std::free(const_cast<uint8_t*>(b)); });
    file.size = size;
    if (size == 0 || size > kMaxFontBytes) file.bytes.reset(), file.size = 0;
  }
  if (!file.bytes) Trace("font " + name + " is missing; its text is not drawn");
  // Only a kept file counts toward the budget; a failed entry adds 0.
  bytes_ += file.size;
  return file;
}

FontFace* FontCache::Face(std::string_view fontUri) {
  int index = 0;
  const std::string_view part = PartOf(fontUri, &index);
  if (!library_ || part.empty()) return nullptr;
  File& file = Fetch(part);
  if (!file.bytes) return nullptr;
  // A face that failed to load stays in the map as null, so it is neither reloaded nor traced
  // again.
  const auto [it, added] = file.faces.try_emplace(index);
  if (added) {
    it->second = FontFace::Load(library_, file.bytes, file.size, index);
    if (it->second) it->second->ShareMasks(masks_);
    if (!it->second)
      Trace("font " + std::string(fontUri) + " cannot be read; its text is not drawn");
  }
  return it->second.get();
}

}  // namespace kx::maker
