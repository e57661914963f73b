// The images of one page, fetched through the rip filter's GetXPSImageData once per image part
// and kept by URI as cairo surfaces until the page is rendered. All the page's images together
// hold at most kMaxPixels pixels (also charged for the surfaces brushes derive from them); an
// image that cannot be fetched, is not a usable record or does not fit is remembered as
// missing, so that it is asked for once and its fills are left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "color_profile.h"
#include "image_surface.h"
#include "kxmaker.h"

namespace kx::maker {

class ImageCache {
 public:
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 26;  // 256 MiB of surfaces
  // Room for an embedded colour profile beyond the pixels.
  static constexpr uint64_t kMaxProfileBytes = 16u << 20;

  // Colours go through the job's colour profiles when `profiles` is given.
  ImageCache(IFixedPage* page, GetXPSImageDataFn fetch, ProfileCache* profiles = nullptr)
      : page_(page), fetch_(fetch), profiles_(profiles) {}

  ImagePtr Image(std::string_view uri);  // null when there is none to draw
  // Charges `pixels` to the page's budget; false (nothing charged) when they do not fit.
  bool Reserve(uint64_t pixels);

 private:
  ImagePtr Fetch(const std::string& uri, std::string_view profileUri);

  IFixedPage* page_;
  GetXPSImageDataFn fetch_;
  ProfileCache* profiles_;
  std::unordered_map<std::string, ImagePtr> images_;
  uint64_t pixels_ = 0;
};

// The image part of an ImageSource value: the value itself, or the image of
// "{ColorConvertedBitmap image profile}".
std::string_view ImageSourceUri(std::string_view value);
// The profile part of "{ColorConvertedBitmap image profile}"; empty for any other value.
std::string_view ImageSourceProfileUri(std::string_view value);

}  // namespace kx::maker
