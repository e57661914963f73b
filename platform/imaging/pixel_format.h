// The pixel formats the decoders report, named and laid out as the imaging component names
// them: multi-byte channels are little-endian, sub-byte pixels are packed most significant bit
// first, rows start on byte boundaries.
#pragma once

#include <cstdint>

#include "kx/wic_pixel_formats.h"

namespace kx::imaging {

enum class PixelFormat : std::uint8_t {
#define KX_PIXEL_FORMAT_ENUM(name, bits, guid) k##name,
  KX_PIXEL_FORMATS(KX_PIXEL_FORMAT_ENUM)
#undef KX_PIXEL_FORMAT_ENUM
};

constexpr unsigned BitsPerPixel(PixelFormat format) {
  switch (format) {
#define KX_PIXEL_FORMAT_BITS(name, bits, guid) \
  case PixelFormat::k##name:                   \
    return bits;
    KX_PIXEL_FORMATS(KX_PIXEL_FORMAT_BITS)
#undef KX_PIXEL_FORMAT_BITS
  }
  return 0;
}

}  // namespace kx::imaging
