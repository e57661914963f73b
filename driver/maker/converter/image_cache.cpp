#include "image_cache.h"

#include <cstdlib>
#include <utility>

#include "markup_numbers.h"

namespace kx::maker {
namespace {

// The allocate function has no context of its own: the fetch runs on the page's thread, which
// tells it here how much it may hand out and learns the size it did.
struct AllocationLimit {
  uint64_t allowed = 0;
  std::size_t given = 0;
};
thread_local AllocationLimit limit;

void* Allocate(DWORD size) {
  if (size == 0 || size > limit.allowed) return nullptr;
  void* buffer = std::malloc(size);
  if (buffer) limit.given = size;
  return buffer;
}

void Release(void* buffer) { std::free(buffer); }

}  // namespace

namespace {

// The image and the profile of an ImageSource value; the profile empty unless the value is a
// "{ColorConvertedBitmap image profile}".
std::pair<std::string_view, std::string_view> ImageSourceParts(std::string_view value) {
  value = TrimBlanks(value);
  constexpr std::string_view kPrefix = "{ColorConvertedBitmap";
  if (!value.starts_with(kPrefix) || !value.ends_with("}")) return {value, {}};
  std::string_view rest =
      TrimBlanks(value.substr(kPrefix.size(), value.size() - kPrefix.size() - 1));
  const std::size_t space = rest.find_first_of(" \t\r\n");
  if (space == std::string_view::npos) return {rest, {}};
  const std::string_view profile = TrimBlanks(rest.substr(space));
  return {rest.substr(0, space), profile.substr(0, profile.find_first_of(" \t\r\n"))};
}

}  // namespace

std::string_view ImageSourceUri(std::string_view value) { return ImageSourceParts(value).first; }

std::string_view ImageSourceProfileUri(std::string_view value) {
  return ImageSourceParts(value).second;
}

bool ImageCache::Reserve(uint64_t pixels) {
  if (pixels > kMaxPixels - pixels_) return false;
  pixels_ += pixels;
  return true;
}

ImagePtr ImageCache::Image(std::string_view uri) {
  // One image under two profiles is two surfaces, when profiles are applied at all.
  auto [image, profile] = ImageSourceParts(uri);
  if (!profiles_) profile = {};
  const std::string key =
      profile.empty() ? std::string(image) : std::string(image) + ' ' + std::string(profile);
  if (const auto it = images_.find(key); it != images_.end()) return it->second;
  ImagePtr surface = Fetch(std::string(image), profile);
  images_.emplace(key, surface);
  return surface;
}

ImagePtr ImageCache::Fetch(const std::string& uri, std::string_view profileUri) {
  if (!fetch_ || uri.empty()) return nullptr;
  // Up to nine bytes a pixel of what is left, the header and a profile.
  limit = {kImageRecordHeaderBytes + (kMaxPixels - pixels_) * 9 + kMaxProfileBytes, 0};
  BYTE* buffer = nullptr;
  const BOOL fetched = fetch_(&Allocate, &Release, page_, uri.c_str(), nullptr, nullptr, &buffer);
  const std::size_t size = limit.given;
  limit = {};
  if (!fetched || !buffer) return nullptr;  // a failing fetch has released what it allocated
  const std::optional<ImageRecordInfo> info = ReadImageRecordHeader(buffer, size);
  ImagePtr image;
  if (info && Reserve(uint64_t{info->width} * info->height)) {
    image = SurfaceFromImageRecord(buffer, size, profiles_, profileUri);
    if (!image) pixels_ -= uint64_t{info->width} * info->height;
  }
  std::free(buffer);
  return image;
}

}  // namespace kx::maker
