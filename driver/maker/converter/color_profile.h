// Colour profiles (ICC) through Little CMS: ContextColor values of the markup and the pixels of
// images turned into sRGB. A ProfileCache serves one job: each profile part is fetched once
// through the rip filter's GetXPSICCData, each profile is opened once (an image's embedded one
// is found again by its bytes) and each transform to sRGB is made once per (profile, pixel
// layout). Without a usable profile the plain conversion by channel count is taken and the
// trace says why: 1 gray, 3 sRGB, 4 CMYK by the naive formula (R = (1 - C)(1 - K) ...); other
// counts have no plain conversion. Rendering intent: relative colorimetric with black point
// compensation, as a print path usually wants. Not thread-safe: one job, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "color.h"
#include "kxmaker.h"

namespace kx::maker {

// 8-bit interleaved samples: `colors` colour samples, then one alpha sample when `alpha`.
struct PixelLayout {
  uint8_t colors = 3;
  bool alpha = false;
  std::size_t bytesPerPixel() const { return colors + (alpha ? 1u : 0u); }
};

// The pixel layout of an image record of that colour model code and channel count (0 gray,
// 1 RGB, 2 CMYK, 5 n channels, 9 RGB + alpha, 10 CMYK + alpha, 13 n channels + alpha);
// nothing for a pair that is none of these.
std::optional<PixelLayout> ImageRecordLayout(uint8_t model, uint8_t channels);

// The plain conversion of 1, 3 or 4 channel values (0..1) to r, g, b of *color; false for other
// counts.
bool PlainColor(std::span<const double> channels, Rgba* color);

class ProfileCache {
 public:
  static constexpr std::size_t kMaxProfileBytes = 16u << 20;  // larger profiles are refused
  // Embedded profiles are kept by their bytes; past this total the kept ones are dropped.
  static constexpr std::size_t kMaxEmbeddedBytes = 64u << 20;
  // Profile parts kept (missing ones too); past this many they are dropped when a page starts.
  static constexpr std::size_t kMaxParts = 1024;

  ProfileCache();
  ~ProfileCache();
  ProfileCache(const ProfileCache&) = delete;
  ProfileCache& operator=(const ProfileCache&) = delete;

  // Where profile parts are fetched from while the current page is converted.
  void SetSource(IFixedPage* page, GetXPSICCDataFn fetch);

  // A ContextColor: the profile part's URI and its channel values (each 0..1). Sets r, g, b of
  // *color (its alpha is left alone); false when there is neither a usable profile nor a plain
  // conversion for that many channels.
  bool ConvertContextColor(std::string_view uri, std::span<const double> channels, Rgba* color);

  // `rows` rows of `width` pixels of `layout`, `stride` bytes apart, as 8-bit R, G, B, A
  // (straight alpha; 255 without one) into `out`, `outStride` bytes apart. `profile` is the
  // image's own profile, empty for none. False, with nothing written, when neither the profile
  // nor a plain conversion serves the layout.
  bool TransformImageToSrgb(std::span<const uint8_t> profile, PixelLayout layout,
                            const uint8_t* pixels, std::size_t stride, uint32_t width,
                            uint32_t rows, uint8_t* out, std::size_t outStride);
  // The same through a profile part in place of the image's own (the source profile of a
  // "{ColorConvertedBitmap image profile}").
  bool TransformImageWithPartToSrgb(std::string_view uri, PixelLayout layout, const uint8_t* pixels,
                                    std::size_t stride, uint32_t width, uint32_t rows, uint8_t* out,
                                    std::size_t outStride);

 private:
  struct Profile;
  Profile* PartProfile(std::string_view uri);
  Profile* EmbeddedProfile(std::span<const uint8_t> bytes);
  std::unique_ptr<Profile> Open(const void* bytes, std::size_t size, const std::string& name);
  bool TransformRows(Profile* profile, const std::string& name, PixelLayout layout,
                     const uint8_t* pixels, std::size_t stride, uint32_t width, uint32_t rows,
                     uint8_t* out, std::size_t outStride);
  // A Little CMS transform from the profile to sRGB; null when none can be made.
  void* TransformOf(Profile& profile, uint32_t inputFormat, uint32_t outputFormat, uint32_t flags);

  // Little CMS's handles (its header stays out of here: it defines TRUE and FALSE).
  void* context_ = nullptr;
  void* srgb_ = nullptr;
  IFixedPage* page_ = nullptr;
  std::string pageName_;  // what references resolve against
  GetXPSICCDataFn fetch_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Profile>> parts_;  // null: unusable
  std::unordered_map<std::string, std::unique_ptr<Profile>> embedded_;
  std::size_t embeddedBytes_ = 0;
};

}  // namespace kx::maker
