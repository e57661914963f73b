// Small encoded images made by the tests themselves, with libpng, libjpeg, libtiff and giflib;
// BMP files are laid out by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx::test {

using Bytes = std::vector<std::uint8_t>;

struct PngImage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int colorType = 2;  // PNG_COLOR_TYPE_RGB
  int bitDepth = 8;
  Bytes pixels{};  // rows as PNG stores them (big-endian 16-bit samples, packed small depths)
  std::vector<std::uint8_t> palette{};  // R, G, B triples
  Bytes transparency{};                 // tRNS: palette alphas, or one gray / RGB 16-bit value
  Bytes profile{};                      // iCCP
  std::uint32_t pixelsPerMeter = 0;     // pHYs, 0 for none
  bool interlaced = false;
};
Bytes WritePng(const PngImage& image);

struct JpegImage {
  std::uint32_t width = 8;
  std::uint32_t height = 8;
  int components = 3;   // 1 gray, 3 RGB, 4 CMYK
  Bytes pixels{};       // interleaved 8-bit samples
  int densityUnit = 0;  // JFIF: 0 aspect only, 1 per inch, 2 per centimetre
  std::uint16_t densityX = 1;
  std::uint16_t densityY = 1;
  Bytes profile{};
  Bytes exif{};  // APP1 body after "Exif\0\0"
};
Bytes WriteJpeg(const JpegImage& image);

struct TiffImage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint16_t photometric = 2;  // PHOTOMETRIC_RGB
  std::uint16_t samples = 3;
  std::uint16_t bits = 8;
  std::uint16_t sampleFormat = 1;  // SAMPLEFORMAT_UINT
  std::uint16_t extraSample = 0;   // EXTRASAMPLE_* of a fourth (or second) sample, 0 for none
  bool separatePlanes = false;
  std::uint32_t tileSize = 0;  // tiles of tileSize x tileSize, 0 for strips
  Bytes pixels{};              // rows as TIFF stores them, contiguous samples in host order
  std::vector<std::uint16_t> colormap{};  // red, then green, then blue entries
  Bytes profile{};
  float resolutionX = 0;  // 0 for no resolution tags
  float resolutionY = 0;
  std::uint16_t resolutionUnit = 2;
  int pages = 1;  // the same image repeated as directories
};
Bytes WriteTiff(const TiffImage& image);

struct GifImage {
  int width = 1;
  int height = 1;
  Bytes pixels{};                       // palette indices, rows top to bottom
  std::vector<std::uint8_t> palette{};  // R, G, B triples; a power of two of them
  int transparent = -1;                 // the transparent index, -1 for none
  bool interlaced = false;
};
Bytes WriteGif(const GifImage& image);

struct BmpImage {
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: rows stored top-down
  std::uint16_t bitCount = 24;
  std::uint32_t headerSize = 40;  // 12 (core), 40, 108 or 124
  std::uint32_t compression = 0;  // 0 plain, 3 channel masks
  Bytes pixels{};                 // rows top to bottom as BMP stores each row, unpadded
  Bytes palette{};                // B, G, R triples
  std::uint32_t masks[4] = {};    // red, green, blue, alpha for compression 3
  std::int32_t pixelsPerMeter = 0;
};
Bytes WriteBmp(const BmpImage& image);

// Bytes that compress badly (so that a file cut short loses rows), the same on every call.
Bytes Noise(std::size_t count);

// A minimal ICC profile header of size bytes (at least 132) for colour space "RGB " or "GRAY".
Bytes MakeIccProfile(std::uint32_t size, const char* colorSpace);

}  // namespace kx::test
