// Small JPEG XR images made by the tests with jxrlib (lossless).
#pragma once

#include <cstdint>
#include <vector>

namespace kx::test {

enum class JxrFormat { kRgb24, kGray8, kRgb48, kBgra32 };

// pixels: rows without gaps in the format's layout. Empty on failure.
std::vector<std::uint8_t> WriteJxr(JxrFormat format, std::uint32_t width, std::uint32_t height,
                                   const std::vector<std::uint8_t>& pixels, float dpiX, float dpiY);

}  // namespace kx::test
