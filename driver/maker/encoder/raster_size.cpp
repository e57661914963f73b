#include "raster_size.h"

namespace kx::maker {
namespace {

// Rasters larger than this (pixels in either direction) are refused: PWG allows 2^24, but a
// page that size could never be rendered within the driver's memory budget anyway.
constexpr int64_t kMaxPixels = 1 << 20;

int64_t Pixels(int32_t microns, int32_t dpi) { return int64_t{microns} * dpi / 25400; }

}  // namespace

std::optional<RasterSize> PageRasterSize(const KxEncoderPage& page) {
  if (page.mediaWidth <= 0 || page.mediaHeight <= 0 || page.resolutionX <= 0 ||
      page.resolutionY <= 0)
    return std::nullopt;
  const int64_t width = page.width ? page.width : Pixels(page.mediaWidth, page.resolutionX);
  const int64_t height = page.height ? page.height : Pixels(page.mediaHeight, page.resolutionY);
  if (width < 1 || height < 1 || width > kMaxPixels || height > kMaxPixels) return std::nullopt;
  return RasterSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

}  // namespace kx::maker
