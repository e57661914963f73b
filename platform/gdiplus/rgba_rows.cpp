/*
 * Converts one decoded row of any format accepted at load into 8-bit RGBA, with R, G, B and A
 * bytes in that order per pixel. ConvertsToRgba is asked when a picture is opened, so RowToRgba
 * only meets formats it handles, and HasAlpha decides whether the PNG writer keeps the fourth
 * byte. Sub-byte indexed and gray formats are read through Packed; every other format is read from
 * the first byte of its pixel.
 */
#include "rgba_rows.h"

#include <algorithm>

namespace kx::gdiplus {
namespace {

using imaging::PixelFormat;

// Integer division rounds down: value 64 at alpha 128 gives 127. Values above alpha are clamped to
// 255, and a pixel with alpha 0 becomes black.
std::uint8_t Unpremultiply(std::uint32_t value, std::uint32_t alpha) {
  return alpha == 0 ? 0
                    : static_cast<std::uint8_t>(std::min<std::uint32_t>(value * 255 / alpha, 255));
}

// The complement of cyan (magenta, yellow) under black.
std::uint8_t FromInk(std::uint32_t ink, std::uint32_t black) {
  // Both factors are complemented and multiplied, then scaled back to 0..255: ink 100 under black
  // 51 gives 155 x 204 / 255 = 124, and full ink or full black gives 0.
  return static_cast<std::uint8_t>((255 - ink) * (255 - black) / 255);
}

// The value of pixel x of a packed row of bits-wide samples, most significant first.
std::uint32_t Packed(const std::uint8_t* row, std::uint32_t x, unsigned bits) {
  // With bits 2 and x 5, bit is 10, so the sample is in byte 1 with shift 4. The shift stays
  // correct only while bits divides 8, so no sample spans two bytes.
  const std::uint64_t bit = std::uint64_t{x} * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void Put(std::uint8_t* out, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  out[0] = static_cast<std::uint8_t>(r);
  out[1] = static_cast<std::uint8_t>(g);
  out[2] = static_cast<std::uint8_t>(b);
  out[3] = static_cast<std::uint8_t>(a);
}

bool IsIndexed(PixelFormat format) {
  return format == PixelFormat::k1bppIndexed || format == PixelFormat::k2bppIndexed ||
         format == PixelFormat::k4bppIndexed || format == PixelFormat::k8bppIndexed;
}

bool IsGray(PixelFormat format) {
  return format == PixelFormat::kBlackWhite || format == PixelFormat::k2bppGray ||
         format == PixelFormat::k4bppGray || format == PixelFormat::k8bppGray;
}

}  // namespace

bool ConvertsToRgba(PixelFormat format) {
  switch (format) {
    case PixelFormat::k16bppGray:
    case PixelFormat::k16bppBGR555:
    case PixelFormat::k16bppBGR565:
    case PixelFormat::k24bppBGR:
    case PixelFormat::k24bppRGB:
    case PixelFormat::k32bppBGR:
    case PixelFormat::k32bppBGRA:
    case PixelFormat::k32bppPBGRA:
    case PixelFormat::k48bppRGB:
    case PixelFormat::k64bppRGBA:
    case PixelFormat::k64bppPRGBA:
    case PixelFormat::k32bppCMYK:
    case PixelFormat::k64bppCMYK:
    case PixelFormat::k40bppCMYKAlpha:
    case PixelFormat::k80bppCMYKAlpha:
      return true;
    default:
      return IsIndexed(format) || IsGray(format);
  }
}

// Only indexed formats look at the palette, whose colours carry alpha in their top byte; an
// all-opaque palette makes an RGB file, and gray formats never have alpha.
bool HasAlpha(const imaging::FrameInfo& info) {
  switch (info.format) {
    case PixelFormat::k32bppBGRA:
    case PixelFormat::k32bppPBGRA:
    case PixelFormat::k64bppRGBA:
    case PixelFormat::k64bppPRGBA:
    case PixelFormat::k40bppCMYKAlpha:
    case PixelFormat::k80bppCMYKAlpha:
      return true;
    default:
      return IsIndexed(info.format) &&
             std::any_of(info.palette.begin(), info.palette.end(),
                         [](std::uint32_t color) { return color >> 24 != 0xFF; });
  }
}

void RowToRgba(const imaging::FrameInfo& info, const std::uint8_t* row, std::uint8_t* rgba) {
  const PixelFormat format = info.format;
  const unsigned bits = imaging::BitsPerPixel(format);
  for (std::uint32_t x = 0; x < info.width; ++x, rgba += 4) {
    // p is used only by the byte-aligned formats in the switch below; indexed and gray samples are
    // read through Packed instead.
    const std::uint8_t* p = row + std::uint64_t{x} * bits / 8;
    if (IsIndexed(format)) {
      const std::uint32_t index = Packed(row, x, bits);
      // An index past the palette is opaque black, as a missing colour would be drawn.
      const std::uint32_t color = index < info.palette.size() ? info.palette[index] : 0xFF000000u;
      // Palette entries are 0xAARRGGBB: red from bits 16 to 23, alpha from the top byte.
      Put(rgba, color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF, color >> 24);
      continue;
    }
    if (IsGray(format)) {
      // The sample is stretched over 0..255: at 2 bits the value 2 becomes 2 x 255 / 3 = 170.
      const std::uint32_t gray = Packed(row, x, bits) * 255 / ((1u << bits) - 1);
      Put(rgba, gray, gray, gray, 255);
      continue;
    }
    switch (format) {
      case PixelFormat::k16bppGray:
        // Sixteen-bit samples are little-endian, so p[1] is the high byte.
        Put(rgba, p[1], p[1], p[1], 255);
        break;
      case PixelFormat::k16bppBGR555:
      case PixelFormat::k16bppBGR565: {
        const std::uint32_t v = p[0] | p[1] << 8;
        const bool wide = format == PixelFormat::k16bppBGR565;
        // 565 keeps red in bits 11 to 15 and a 6-bit green; 555 keeps red in bits 10 to 14 and
        // leaves bit 15 unused. For 565, 0xF800 gives red 31, which scales to 255.
        const std::uint32_t r = wide ? v >> 11 : v >> 10 & 0x1F;
        const std::uint32_t g = wide ? v >> 5 & 0x3F : v >> 5 & 0x1F;
        Put(rgba, r * 255 / 31, g * 255 / (wide ? 63 : 31), (v & 0x1F) * 255 / 31, 255);
        break;
      }
      case PixelFormat::k24bppBGR:
      // The fourth byte of a 32bppBGR pixel is ignored and the pixel made opaque.
      case PixelFormat::k32bppBGR:
        Put(rgba, p[2], p[1], p[0], 255);
        break;
      case PixelFormat::k24bppRGB:
        Put(rgba, p[0], p[1], p[2], 255);
        break;
      case PixelFormat::k32bppBGRA:
        Put(rgba, p[2], p[1], p[0], p[3]);
        break;
      case PixelFormat::k32bppPBGRA:
        Put(rgba, Unpremultiply(p[2], p[3]), Unpremultiply(p[1], p[3]), Unpremultiply(p[0], p[3]),
            p[3]);
        break;
      case PixelFormat::k48bppRGB:
        // Each 16-bit little-endian channel keeps its high byte, at the odd offsets 1, 3 and 5.
        Put(rgba, p[1], p[3], p[5], 255);
        break;
      case PixelFormat::k64bppRGBA:
        Put(rgba, p[1], p[3], p[5], p[7]);
        break;
      case PixelFormat::k64bppPRGBA:
        Put(rgba, Unpremultiply(p[1], p[7]), Unpremultiply(p[3], p[7]), Unpremultiply(p[5], p[7]),
            p[7]);
        break;
      case PixelFormat::k32bppCMYK:
      case PixelFormat::k40bppCMYKAlpha:
        // The bytes are C, M, Y, K, then alpha for the 40-bit format; each colour is the
        // complement of its ink under black.
        Put(rgba, FromInk(p[0], p[3]), FromInk(p[1], p[3]), FromInk(p[2], p[3]),
            format == PixelFormat::k40bppCMYKAlpha ? p[4] : 255);
        break;
      case PixelFormat::k64bppCMYK:
      case PixelFormat::k80bppCMYKAlpha:
        // The 16-bit inks keep their high bytes, black at p[7]; the 80-bit format's alpha high
        // byte is p[9].
        Put(rgba, FromInk(p[1], p[7]), FromInk(p[3], p[7]), FromInk(p[5], p[7]),
            format == PixelFormat::k80bppCMYKAlpha ? p[9] : 255);
        break;
      default:
        Put(rgba, 0, 0, 0, 255);  // not reached: ConvertsToRgba was asked at load
    }
  }
}

}  // namespace kx::gdiplus
