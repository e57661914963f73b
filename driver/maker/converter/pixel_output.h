// Rows of a rendered band (cairo RGB24: one 32-bit xRGB word a pixel) as the printer's 8-bit
// samples: sRGB, sGray (0 black) or CMYK (0 no ink; full black generation, no colour profile).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::maker {

// `rows` rows of `width` pixels, `stride` bytes apart, to rows `outStride` bytes apart.
void ConvertRows(const uint8_t* band, int stride, uint32_t width, uint32_t rows, uint32_t channels,
                 uint8_t* out, std::size_t outStride);

// The sample value of bare paper in every channel: white, or no ink in CMYK.
inline uint8_t PaperSample(uint32_t channels) { return channels == 4 ? 0 : 0xFF; }

}  // namespace kx::maker
