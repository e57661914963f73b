// A decoded image as the converter draws it: the rip filter's image record (a 512-byte header,
// 8-bit interleaved pixels without gaps between rows, then the image's colour profile when it
// has one) turned into a cairo image surface once, with the image's resolution.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace kx::maker {

// What the header says; sizes and offsets checked against the record's length.
struct ImageRecordInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;  // bytes per pixel
  int model = 0;     // 0 gray, 1 RGB, 2 CMYK, 9 RGBA, 10 CMYKA, 5 n channels, 13 n + alpha
  double dpiX = 96, dpiY = 96;
  uint32_t profileOffset = 0;  // 0 when there is no profile
  uint32_t profileSize = 0;
};

inline constexpr std::size_t kImageRecordHeaderBytes = 512;

// The header of a record of `size` bytes, or nothing when it is not a record or its pixels
// would reach past its end.
std::optional<ImageRecordInfo> ReadImageRecordHeader(const uint8_t* record, std::size_t size);

struct ImageSurface {
  explicit ImageSurface(cairo_surface_t* s) : surface(s) {}
  ~ImageSurface() { cairo_surface_destroy(surface); }
  ImageSurface(const ImageSurface&) = delete;
  ImageSurface& operator=(const ImageSurface&) = delete;

  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }

  cairo_surface_t* surface;  // owned; RGB24 when the image has no alpha, else ARGB32
  double dpiX = 96, dpiY = 96;
};
using ImagePtr = std::shared_ptr<const ImageSurface>;

class ProfileCache;

// The record's pixels as a surface; null when the record is not usable or cairo has no memory.
// With `profiles`, colours go through the image's own profile (or through the part
// `profileUri` names, which takes its place), CMYK and gray by the plain conversion when there
// is none; without, by the plain formulas alone.
ImagePtr SurfaceFromImageRecord(const uint8_t* record, std::size_t size,
                                ProfileCache* profiles = nullptr, std::string_view profileUri = {});

}  // namespace kx::maker
