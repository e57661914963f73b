// The ImageRecord header and the row rules, one table from pixel format to rule.
#include "image_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kx {
namespace {

// Reads a little-endian value; for example, bytes {0x34, 0x12} with size 2 give 0x1234.
std::uint32_t Little(const BYTE* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Source bytes in their order, the first n bytes of each pixel of s bytes.
template <int n, int s = n>
void Copy(const BYTE* source, UINT width, BYTE* out, RowState&) {
  for (UINT x = 0; x < width; ++x, source += s, out += n) std::memcpy(out, source, n);
}

// The more significant byte of each of n 16-bit channels.
template <int n>
void HighBytes(const BYTE* source, UINT width, BYTE* out, RowState&) {
  // Byte 2c+1 is the high byte of a little-endian 16-bit channel; 0xABCD, stored as CD AB, gives
  // 0xAB.
  for (UINT x = 0; x < width; ++x, source += 2 * n)
    for (int c = 0; c < n; ++c) *out++ = source[2 * c + 1];
}

// B, G, R (and A when n is 4) of an s-byte pixel as R, G, B (, A).
template <int n, int s>
void BgrToRgb(const BYTE* source, UINT width, BYTE* out, RowState&) {
  // With s = 4 and n = 3, the fourth source byte, as in 32bppBGR, is skipped.
  for (UINT x = 0; x < width; ++x, source += s, out += n) {
    out[0] = source[2];
    out[1] = source[1];
    out[2] = source[0];
    if constexpr (n == 4) out[3] = source[3];
  }
}

// Values of b bits packed most significant first, each times scale.
template <int b, int scale>
void Packed(const BYTE* source, UINT width, BYTE* out, RowState&) {
  constexpr int mask = (1 << b) - 1;
  for (UINT x = 0; x < width; ++x) {
    const std::size_t bit = std::size_t{x} * b;
    // Worked example for b = 2 and x = 5: bit 10 lies in byte 1, the shift is 8 - 2 - 2 = 4 and
    // the mask is 3. Scaling by 85 then maps 0..3 onto 0..255.
    const int value = source[bit / 8] >> (8 - b - bit % 8) & mask;
    *out++ = static_cast<BYTE>(value * scale);
  }
}

// Indices of b bits into the palette as R, G, B, A.
template <int b>
void Palette(const BYTE* source, UINT width, BYTE* out, RowState& state) {
  constexpr int mask = (1 << b) - 1;
  for (UINT x = 0; x < width; ++x, out += 4) {
    const std::size_t bit = std::size_t{x} * b;
    const std::size_t index = source[bit / 8] >> (8 - b - bit % 8) & mask;
    // An index past the palette repeats state.previous, which is carried in the row state from one
    // pixel, and one call, to the next.
    if (index < state.palette.size()) state.previous = state.palette[index];
    const WICColor color = state.previous;
    // A WICColor is 0xAARRGGBB; it is written out as R, G, B, A.
    out[0] = static_cast<BYTE>(color >> 16);
    out[1] = static_cast<BYTE>(color >> 8);
    out[2] = static_cast<BYTE>(color);
    out[3] = static_cast<BYTE>(color >> 24);
  }
}

// Scales a value in 0..max onto 0..255 with truncation: 31 of 31 gives 255, and 16 of 31 gives
// 131.
BYTE Expand(std::uint32_t value, std::uint32_t max) { return static_cast<BYTE>(value * 255 / max); }

// Red is bits 10 to 14, green 5 to 9 and blue 0 to 4; bit 15 is not read.
void Bgr555(const BYTE* source, UINT width, BYTE* out, RowState&) {
  for (UINT x = 0; x < width; ++x, source += 2) {
    const std::uint32_t v = Little(source, 2);
    *out++ = Expand(v >> 10 & 31, 31);
    *out++ = Expand(v >> 5 & 31, 31);
    *out++ = Expand(v & 31, 31);
  }
}

// Green has six bits (5 to 10), so it is expanded from 63, not 31.
void Bgr565(const BYTE* source, UINT width, BYTE* out, RowState&) {
  for (UINT x = 0; x < width; ++x, source += 2) {
    const std::uint32_t v = Little(source, 2);
    *out++ = Expand(v >> 11 & 31, 31);
    *out++ = Expand(v >> 5 & 63, 63);
    *out++ = Expand(v & 31, 31);
  }
}

// Each cast keeps the eight high bits of a 10-bit channel: red sits in bits 20 to 29, so v >> 22
// holds bits 22 to 29.
void Bgr101010(const BYTE* source, UINT width, BYTE* out, RowState&) {
  for (UINT x = 0; x < width; ++x, source += 4) {
    const std::uint32_t v = Little(source, 4);
    *out++ = static_cast<BYTE>(v >> 22);
    *out++ = static_cast<BYTE>(v >> 12);
    *out++ = static_cast<BYTE>(v >> 2);
  }
}

// Colours divided by alpha, over the 4-byte R, G, B, A pixels a rule has written.
void Unpremultiply(BYTE* out, UINT width) {
  for (UINT x = 0; x < width; ++x, out += 4) {
    // Zero alpha gives white with alpha 0. Otherwise, for example, a colour of 64 at alpha 128
    // gives 64 * 255 / 128 = 127, and results are capped at 255.
    const unsigned alpha = out[3];
    for (int c = 0; c < 3; ++c)
      out[c] = alpha == 0 ? 255 : static_cast<BYTE>(std::min(255u, out[c] * 255u / alpha));
  }
}

// Runs the given rule, then divides its output by alpha, for the premultiplied formats.
template <RowRule rule>
void Unpremultiplied(const BYTE* source, UINT width, BYTE* out, RowState& state) {
  rule(source, width, out, state);
  Unpremultiply(out, width);
}

// Linear values of the source channel types.
struct Float32 {
  static constexpr int kBytes = 4;
  // The value is copied out with memcpy, since the source bytes need not be aligned for a float.
  static double Value(const BYTE* bytes) {
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
  }
};
struct Fixed213 {
  static constexpr int kBytes = 2;
  static double Value(const BYTE* bytes) {
    const std::uint32_t v = Little(bytes, 2);
    // A set sign bit gives 0. Otherwise 8191 maps to 1.0, and anything above it encodes as 255.
    return v & 0x8000 ? 0.0 : v / 8191.0;
  }
};
struct Fixed724 {
  static constexpr int kBytes = 4;
  static double Value(const BYTE* bytes) {
    const std::uint32_t v = Little(bytes, 4);
    // A set sign bit gives 0; 16777215 maps to 1.0.
    return v & 0x80000000u ? 0.0 : v / 16777215.0;
  }
};
struct Half {
  static constexpr int kBytes = 2;
  static double Value(const BYTE* bytes) {
    const std::uint32_t v = Little(bytes, 2);
    const int exponent = v >> 10 & 31;
    if (v & 0x8000) return 0.0;
    if (exponent == 31) return 1.0;  // infinities and NaN as full
    // Negative values give 0 and exponent 31 gives full. Otherwise the mantissa, plus the implicit
    // one for a nonzero exponent, is scaled by 2 to the power (exponent - 15); for example, 0x3C00
    // gives 1.0.
    const double mantissa = (v & 1023) / 1023.0 + (exponent != 0 ? 1.0 : 0.0);
    return std::ldexp(mantissa, exponent - 15);
  }
};

// The first n of s channels of type T, encoded.
template <class T, int n, int s = n>
void Encoded(const BYTE* source, UINT width, BYTE* out, RowState&) {
  // Steps over s channels per pixel and encodes only the first n of them.
  for (UINT x = 0; x < width; ++x, source += s * T::kBytes)
    for (int c = 0; c < n; ++c) *out++ = EncodeLinear(T::Value(source + c * T::kBytes));
}

// Premultiplied float colours divided by their alpha before encoding.
void PremultipliedFloat(const BYTE* source, UINT width, BYTE* out, RowState&) {
  // Zero alpha gives white with alpha 0, so nothing is divided by zero.
  for (UINT x = 0; x < width; ++x, source += 16, out += 4) {
    const double alpha = Float32::Value(source + 12);
    for (int c = 0; c < 3; ++c)
      out[c] = alpha == 0.0 ? 255 : EncodeLinear(Float32::Value(source + 4 * c) / alpha);
    out[3] = alpha == 0.0 ? 0 : EncodeLinear(alpha);
  }
}

BYTE EncodeRgbe(double v) {
  // Maps a value on a 0..255 scale with the same curve as EncodeLinear; for example, v = 4 gives
  // 18.
  if (!(v > 0)) return 0;
  if (v < 4.59) return static_cast<BYTE>(v * 4.5);
  if (v >= 255) return 255;
  return static_cast<BYTE>((1.099 * std::pow(v / 255, 0.45) - 0.099) * 255);
}

void Rgbe(const BYTE* source, UINT width, BYTE* out, RowState&) {
  for (UINT x = 0; x < width; ++x, source += 4)
    for (int c = 0; c < 3; ++c)
      *out++ = source[3] == 0 ? 0 : EncodeRgbe(std::ldexp(source[c], source[3] - 128));
}

// The multi-channel formats keep every channel: the last byte of a pixel is the last source
// channel (the alpha of the alpha formats).
#define KX_FORMAT(name, bits, d, model, rule) \
  ImageFormat { GUID_WICPixelFormat##name, bits, d, model, false, rule }
// Palette formats always write four bytes per pixel, R, G, B and A, from the palette.
#define KX_PALETTE_FORMAT(name, bits) \
  ImageFormat { GUID_WICPixelFormat##name, bits, 4, 9, true, Palette<bits> }

// FindImageFormat scans this table in order and returns the first entry whose GUID matches.
const ImageFormat kFormats[] = {
    KX_PALETTE_FORMAT(1bppIndexed, 1),
    KX_PALETTE_FORMAT(2bppIndexed, 2),
    KX_PALETTE_FORMAT(4bppIndexed, 4),
    KX_PALETTE_FORMAT(8bppIndexed, 8),
    KX_FORMAT(BlackWhite, 1, 1, 0, (Packed<1, 255>)),
    // Scaled to the full 8-bit range: a value copied as it is would print nearly black.
    KX_FORMAT(2bppGray, 2, 1, 0, (Packed<2, 85>)),
    KX_FORMAT(4bppGray, 4, 1, 0, (Packed<4, 17>)),
    KX_FORMAT(8bppGray, 8, 1, 0, Copy<1>),
    KX_FORMAT(16bppBGR555, 16, 3, 1, Bgr555),
    KX_FORMAT(16bppBGR565, 16, 3, 1, Bgr565),
    KX_FORMAT(16bppGray, 16, 1, 0, HighBytes<1>),
    KX_FORMAT(24bppBGR, 24, 3, 1, (BgrToRgb<3, 3>)),
    KX_FORMAT(24bppRGB, 24, 3, 1, Copy<3>),
    KX_FORMAT(32bppBGR, 32, 3, 1, (BgrToRgb<3, 4>)),
    KX_FORMAT(32bppBGRA, 32, 4, 9, (BgrToRgb<4, 4>)),
    KX_FORMAT(32bppPBGRA, 32, 4, 9, (Unpremultiplied<BgrToRgb<4, 4>>)),
    KX_FORMAT(32bppGrayFloat, 32, 1, 0, (Encoded<Float32, 1>)),
    KX_FORMAT(48bppRGBFixedPoint, 48, 3, 1, (Encoded<Fixed213, 3>)),
    KX_FORMAT(16bppGrayFixedPoint, 16, 1, 0, (Encoded<Fixed213, 1>)),
    KX_FORMAT(32bppBGR101010, 32, 3, 1, Bgr101010),
    KX_FORMAT(48bppRGB, 48, 3, 1, HighBytes<3>),
    KX_FORMAT(64bppRGBA, 64, 4, 9, HighBytes<4>),
    KX_FORMAT(64bppPRGBA, 64, 4, 9, Unpremultiplied<HighBytes<4>>),
    KX_FORMAT(96bppRGBFixedPoint, 96, 3, 1, (Encoded<Fixed724, 3>)),
    KX_FORMAT(128bppRGBAFloat, 128, 4, 9, (Encoded<Float32, 4>)),
    KX_FORMAT(128bppPRGBAFloat, 128, 4, 9, PremultipliedFloat),
    KX_FORMAT(128bppRGBFloat, 128, 3, 1, (Encoded<Float32, 3, 4>)),
    KX_FORMAT(32bppCMYK, 32, 4, 2, Copy<4>),
    KX_FORMAT(64bppRGBAFixedPoint, 64, 4, 9, (Encoded<Fixed213, 4>)),
    KX_FORMAT(64bppRGBFixedPoint, 64, 3, 1, (Encoded<Fixed213, 3, 4>)),
    KX_FORMAT(128bppRGBAFixedPoint, 128, 4, 9, (Encoded<Fixed724, 4>)),
    KX_FORMAT(128bppRGBFixedPoint, 128, 3, 1, (Encoded<Fixed724, 3, 4>)),
    KX_FORMAT(64bppRGBAHalf, 64, 4, 9, (Encoded<Half, 4>)),
    KX_FORMAT(64bppRGBHalf, 64, 3, 1, (Encoded<Half, 3, 4>)),
    KX_FORMAT(48bppRGBHalf, 48, 3, 1, (Encoded<Half, 3>)),
    KX_FORMAT(32bppRGBE, 32, 3, 1, Rgbe),
    KX_FORMAT(16bppGrayHalf, 16, 1, 0, (Encoded<Half, 1>)),
    KX_FORMAT(32bppGrayFixedPoint, 32, 1, 0, (Encoded<Fixed724, 1>)),
    KX_FORMAT(64bppCMYK, 64, 4, 2, HighBytes<4>),
    KX_FORMAT(24bpp3Channels, 24, 3, 5, Copy<3>),
    KX_FORMAT(32bpp4Channels, 32, 4, 5, Copy<4>),
    KX_FORMAT(40bpp5Channels, 40, 5, 5, Copy<5>),
    KX_FORMAT(48bpp6Channels, 48, 6, 5, Copy<6>),
    KX_FORMAT(56bpp7Channels, 56, 7, 5, Copy<7>),
    KX_FORMAT(64bpp8Channels, 64, 8, 5, Copy<8>),
    KX_FORMAT(48bpp3Channels, 48, 3, 5, HighBytes<3>),
    KX_FORMAT(64bpp4Channels, 64, 4, 5, HighBytes<4>),
    KX_FORMAT(80bpp5Channels, 80, 5, 5, HighBytes<5>),
    KX_FORMAT(96bpp6Channels, 96, 6, 5, HighBytes<6>),
    KX_FORMAT(112bpp7Channels, 112, 7, 5, HighBytes<7>),
    KX_FORMAT(128bpp8Channels, 128, 8, 5, HighBytes<8>),
    KX_FORMAT(40bppCMYKAlpha, 40, 5, 10, Copy<5>),
    KX_FORMAT(80bppCMYKAlpha, 80, 5, 10, HighBytes<5>),
    KX_FORMAT(32bpp3ChannelsAlpha, 32, 4, 13, Copy<4>),
    KX_FORMAT(40bpp4ChannelsAlpha, 40, 5, 13, Copy<5>),
    KX_FORMAT(48bpp5ChannelsAlpha, 48, 6, 13, Copy<6>),
    KX_FORMAT(56bpp6ChannelsAlpha, 56, 7, 13, Copy<7>),
    KX_FORMAT(64bpp7ChannelsAlpha, 64, 8, 13, Copy<8>),
    KX_FORMAT(72bpp8ChannelsAlpha, 72, 9, 13, Copy<9>),
    KX_FORMAT(64bpp3ChannelsAlpha, 64, 4, 13, HighBytes<4>),
    KX_FORMAT(80bpp4ChannelsAlpha, 80, 5, 13, HighBytes<5>),
    KX_FORMAT(96bpp5ChannelsAlpha, 96, 6, 13, HighBytes<6>),
    KX_FORMAT(112bpp6ChannelsAlpha, 112, 7, 13, HighBytes<7>),
    KX_FORMAT(128bpp7ChannelsAlpha, 128, 8, 13, HighBytes<8>),
    KX_FORMAT(144bpp8ChannelsAlpha, 144, 9, 13, HighBytes<9>),
};
#undef KX_FORMAT
#undef KX_PALETTE_FORMAT
// A format added to or removed from the table must also change this count.
static_assert(std::size(kFormats) == 65);

// Header 16-bit fields are written low byte first.
void Put16(BYTE* at, unsigned value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

// The profile offset and size are written high byte first, unlike the 16-bit fields.
void PutBig32(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (24 - 8 * i));
}

// A resolution the 16-bit fields cannot hold (negative, not a number, 65536 or more) is taken
// as unknown, as 96.
double UsableResolution(double dpi) { return dpi >= 0 && dpi < 65536 ? dpi : 96; }

// The whole part goes at byte 12 or 14, and the fraction, in 1/65536 units, at byte 32 or 34;
// 300.5 dpi is stored as 300 and 32768.
void PutResolution(BYTE* record, int index, double dpi) {
  const double whole = std::trunc(dpi);
  Put16(record + 12 + 2 * index, static_cast<unsigned>(whole));
  Put16(record + 32 + 2 * index, static_cast<unsigned>((dpi - whole) * 65536));
}

}  // namespace

// nullptr marks a pixel format with no rule here.
const ImageFormat* FindImageFormat(const GUID& format) {
  for (const ImageFormat& entry : kFormats)
    if (entry.format == format) return &entry;
  return nullptr;
}

std::size_t SourceRowBytes(const ImageFormat& format, UINT width) {
  // Rounds up to whole bytes; for example, width 5 at 2 bits is 10 bits, which is 2 bytes.
  return (std::size_t{width} * format.sourceBits + 7) / 8;
}

// The product is formed in 64 bits, so neither it nor the total overflows before the limits are
// checked.
std::optional<DWORD> ImageRecordSize(UINT width, UINT height, unsigned channels, UINT profileSize) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (width > kMaxImageSide || height > kMaxImageSide || pixels > kMaxImagePixels)
    return std::nullopt;
  const std::uint64_t size = kImageRecordHeaderSize + pixels * channels + profileSize;
  // A total above 32 bits, counting header, pixels and profile, is refused.
  if (size > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<DWORD>(size);
}

void WriteImageRecordHeader(BYTE* record, UINT width, UINT height, double dpiX, double dpiY,
                            const ImageFormat& format) {
  // The header is zeroed first, so every byte not set below is 0, including the profile fields
  // until SetImageRecordProfile.
  std::memset(record, 0, kImageRecordHeaderSize);
  std::memcpy(record, "TITN", 4);
  Put16(record + 4, 6);
  Put16(record + 6, 28);
  // Only the low 16 bits of each dimension are stored.
  Put16(record + 8, width & 0xFFFF);
  Put16(record + 10, height & 0xFFFF);
  // A zero horizontal resolution replaces both axes with 96, even when dpiY was given.
  if (dpiX == 0) dpiX = dpiY = 96;
  PutResolution(record, 0, UsableResolution(dpiX));
  PutResolution(record, 1, UsableResolution(dpiY));
  record[16] = format.channels;
  record[17] = format.model;
  record[20] = 1;
  record[21] = '1';
}

void SetImageRecordProfile(BYTE* record, DWORD offset, DWORD size) {
  // Setting byte 23 to 2 marks the record as carrying a profile at the given offset and size.
  record[23] = 2;
  PutBig32(record + 24, offset);
  PutBig32(record + 28, size);
}

BYTE EncodeLinear(double value) {
  if (!(value > 0)) return 0;  // NaN too
  // 1147.5 is the linear slope 4.5 times 255; for example, 0.01 gives 11.
  if (value < 0.018) return static_cast<BYTE>(value * 1147.5);
  if (value >= 1) return 255;
  return static_cast<BYTE>((1.099 * std::pow(value, 0.45) - 0.099) * 255);
}

}  // namespace kx
