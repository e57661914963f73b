#include "pixel_output.h"

#include <algorithm>
#include <cstring>

namespace kx::maker {
namespace {

// Printed pages are mostly paper: runs of 8 white pixels (unpainted: all four bytes still
// as cleared) are written as one block.
bool WhiteRun(const uint32_t* in) {
  uint64_t a, b, c, d;
  std::memcpy(&a, in, 8);
  std::memcpy(&b, in + 2, 8);
  std::memcpy(&c, in + 4, 8);
  std::memcpy(&d, in + 6, 8);
  return (a & b & c & d) == ~uint64_t{0};
}

// A pixel 0xXXRRGGBB byte-swapped and shifted is 0x00BBGGRR: the bytes R, G, B, 0 in memory.
// Each pixel but a row's last is stored as four bytes, the fourth overwritten by the next pixel,
// so nothing is written beyond the row.
void ToRgb(const uint32_t* in, uint32_t width, uint8_t* out) {
  if (width == 0) return;
  const uint32_t last = width - 1;
  uint32_t x = 0;
  while (x < last) {
    if (x + 8 <= last && WhiteRun(in + x)) {
      std::memset(out, 0xFF, 24);
      out += 24;
      x += 8;
      continue;
    }
    const uint32_t end = std::min(last, x + 8);
    for (; x < end; ++x) {
      const uint32_t rgb = __builtin_bswap32(in[x]) >> 8;
      std::memcpy(out, &rgb, 4);
      out += 3;
    }
  }
  out[0] = static_cast<uint8_t>(in[last] >> 16);
  out[1] = static_cast<uint8_t>(in[last] >> 8);
  out[2] = static_cast<uint8_t>(in[last]);
}

// Rec. 709 luma weights in 1/256.
void ToGray(const uint32_t* in, uint32_t width, uint8_t* out) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t p = in[x];
    out[x] = static_cast<uint8_t>(
        (((p >> 16) & 0xFF) * 54 + ((p >> 8) & 0xFF) * 183 + (p & 0xFF) * 19 + 128) >> 8);
  }
}

void ToCmyk(const uint32_t* in, uint32_t width, uint8_t* out) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t p = in[x];
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const int maxRgb = std::max({r, g, b});
    const int k = 255 - maxRgb;
    if (maxRgb == 0) {
      out[0] = out[1] = out[2] = 0;
    } else {
      out[0] = static_cast<uint8_t>((maxRgb - r) * 255 / maxRgb);
      out[1] = static_cast<uint8_t>((maxRgb - g) * 255 / maxRgb);
      out[2] = static_cast<uint8_t>((maxRgb - b) * 255 / maxRgb);
    }
    out[3] = static_cast<uint8_t>(k);
    out += 4;
  }
}

}  // namespace

void ConvertRows(const uint8_t* band, int stride, uint32_t width, uint32_t rows, uint32_t channels,
                 uint8_t* out, std::size_t outStride) {
  for (uint32_t y = 0; y < rows; ++y) {
    const auto* in =
        reinterpret_cast<const uint32_t*>(band + static_cast<std::ptrdiff_t>(y) * stride);
    uint8_t* target = out + y * outStride;
    switch (channels) {
      case 1:
        ToGray(in, width, target);
        break;
      case 4:
        ToCmyk(in, width, target);
        break;
      default:
        ToRgb(in, width, target);
    }
  }
}

}  // namespace kx::maker
