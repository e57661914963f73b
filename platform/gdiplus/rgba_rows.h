// Rows of the decoding layer's native formats as 8-bit RGBA, for encoding. Sixteen-bit
// channels keep their high byte, premultiplied alpha is undone, CMYK becomes RGB by the plain
// complement. Floating-point, fixed-point and n-channel formats are not converted.
#pragma once

#include <cstdint>

#include "image_decoder.h"

namespace kx::gdiplus {

bool ConvertsToRgba(imaging::PixelFormat format);
// Whether the picture may have transparent pixels (an alpha channel, or a palette with any
// alpha below 255).
bool HasAlpha(const imaging::FrameInfo& info);
// row holds info.width pixels of info.format; rgba receives 4 x width bytes.
void RowToRgba(const imaging::FrameInfo& info, const std::uint8_t* row, std::uint8_t* rgba);

}  // namespace kx::gdiplus
