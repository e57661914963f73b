// ImageRecord: the form in which the converter takes a decoded image: a 512-byte header, 8-bit
// interleaved pixels with no gap between rows, then the image's colour profile when it has one.
// Each supported pixel format has one row rule that turns a row of native pixels into output
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "wincodec.h"

namespace kx {

inline constexpr std::size_t kImageRecordHeaderSize = 512;
// The header holds width and height in 16 bits.
inline constexpr std::uint32_t kMaxImageSide = 65535;
// Larger images are refused: their record would not be a page's worth of memory.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 28;

// What a rule needs beyond the row: the bitmap's palette and, for indices past its end, the
// colour of the pixel before (carried from row to row).
struct RowState {
  std::vector<WICColor> palette;
  WICColor previous = 0;
};

using RowRule = void (*)(const BYTE* source, UINT width, BYTE* out, RowState& state);

struct ImageFormat {
  GUID format;
  unsigned sourceBits;  // per pixel
  BYTE channels;        // output bytes per pixel
  BYTE model;           // the converter's colour model code
  bool palette;         // the rule reads RowState::palette
  RowRule convert;
};

// The format's entry, or null for a format the converter cannot take.
const ImageFormat* FindImageFormat(const GUID& format);

// Bytes of one row of native pixels.
std::size_t SourceRowBytes(const ImageFormat& format, UINT width);

// Bytes of the whole record, or nothing when the image is too large to be taken (sides above
// kMaxImageSide, more than kMaxImagePixels pixels, or a size beyond 32 bits).
std::optional<DWORD> ImageRecordSize(UINT width, UINT height, unsigned channels, UINT profileSize);

// Fills the header (zeroing it first); the profile fields stay 0. A horizontal resolution of 0
// means none was stated and gives 96 in both directions.
void WriteImageRecordHeader(BYTE* record, UINT width, UINT height, double dpiX, double dpiY,
                            const ImageFormat& format);
// Records a profile placed at offset from the record's start.
void SetImageRecordProfile(BYTE* record, DWORD offset, DWORD size);

// A linear light value in 0..1 as a byte through the Rec. 709 transfer curve.
BYTE EncodeLinear(double value);

}  // namespace kx
