// The GIF (giflib) and BMP (by hand) writers of image_writers.h, apart so that only the tests
// that use them link giflib.
#include <gif_lib.h>

#include <cstdlib>
#include <stdexcept>

#include "image_writers.h"

namespace kx::test {

namespace {

// giflib output callback: appends each chunk to the Bytes given to EGifOpen as user data and
// reports the whole length written.
int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Little-endian order: byte i holds bits 8i to 8i + 7, so 0x1234 in 2 bytes gives 34 12.
void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes WriteGif(const GifImage& image) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &error);
  if (!gif) throw std::runtime_error("gif open failed");
  // Palette bytes are grouped in threes; a trailing partial entry is dropped.
  std::vector<GifColorType> colors;
  for (std::size_t i = 0; i + 2 < image.palette.size(); i += 3)
    colors.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
  // true selects GIF89, the version that carries the graphics control extension used below.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK;
  if (image.transparent >= 0) {
    // The flag byte 1 marks a transparent index; a zero delay and the index follow.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(image.transparent)};
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
  }
  ok = ok &&
       EGifPutImageDesc(gif, 0, 0, image.width, image.height, image.interlaced, nullptr) == GIF_OK;
  std::vector<int> order;
  if (image.interlaced) {
    // Interlaced rows go in four passes: every 8th row from 0, every 8th from 4, every 4th from 2,
    // then every 2nd from 1. A height of 5 gives 0, 4, 2, 1, 3.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < image.height; y += kStep[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < image.height; ++y) order.push_back(y);
  }
  for (int y : order) {
    // pixels holds one index byte per pixel, top row first.
    Bytes row(image.pixels.begin() + y * image.width, image.pixels.begin() + (y + 1) * image.width);
    // After the first failure ok stays false and no more lines are written, but the file is still
    // closed.
    ok = ok && EGifPutLine(gif, row.data(), image.width) == GIF_OK;
  }
  GifFreeMapObject(map);
  // EGifCloseFile comes first in the condition, so gif is closed whatever ok is.
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("gif write failed");
  return out;
}

Bytes WriteBmp(const BmpImage& image) {
  // A 12-byte header is the core form, with 16-bit sizes and 3-byte palette entries.
  const bool core = image.headerSize == 12;
  const std::uint32_t rows = static_cast<std::uint32_t>(std::abs(image.height));
  // Rounds the bits of a row up to whole bytes, so a width of 2 at 4 bits is 1 byte. stride pads
  // rows to a multiple of 4, so 3 bytes of 24-bit pixels take 4.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * image.bitCount + 7) / 8;
  const std::uint32_t stride = (rowBytes + 3) / 4 * 4;
  // With a 40-byte header the three bit-field masks follow it separately; larger headers hold the
  // masks inside.
  const bool masksAfter = image.headerSize == 40 && image.compression == 3;
  const std::uint32_t paletteBytes =
      static_cast<std::uint32_t>(image.palette.size() / 3) * (core ? 3 : 4);
  // The pixel data begins after the 14-byte file header, the info header, any separate masks and
  // the palette.
  const std::uint32_t offset = 14 + image.headerSize + (masksAfter ? 12 : 0) + paletteBytes;
  Bytes out = {'B', 'M'};
  // File size, four reserved zero bytes, then the data offset.
  PutLe(out, offset + stride * rows, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, image.headerSize, 4);
  if (core) {
    PutLe(out, static_cast<std::uint32_t>(image.width), 2);
    PutLe(out, static_cast<std::uint32_t>(image.height), 2);
    PutLe(out, 1, 2);
    PutLe(out, image.bitCount, 2);
  } else {
    PutLe(out, static_cast<std::uint32_t>(image.width), 4);
    PutLe(out, static_cast<std::uint32_t>(image.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, image.bitCount, 2);
    PutLe(out, image.compression, 4);
    // Image byte size, then the same resolution for X and Y, the palette colour count, and 0
    // important colours.
    PutLe(out, stride * rows, 4);
    PutLe(out, static_cast<std::uint32_t>(image.pixelsPerMeter), 4);
    PutLe(out, static_cast<std::uint32_t>(image.pixelsPerMeter), 4);
    PutLe(out, static_cast<std::uint32_t>(image.palette.size() / 3), 4);
    PutLe(out, 0, 4);
    if (masksAfter) {
      for (int i = 0; i < 3; ++i) PutLe(out, image.masks[i], 4);
    } else if (image.headerSize > 40) {
      for (int i = 0; i < 4; ++i) PutLe(out, image.masks[i], 4);
      // Fills the rest of a larger header with zeros up to its stated size.
      out.resize(14 + image.headerSize, 0);
    }
  }
  for (std::size_t i = 0; i + 2 < image.palette.size(); i += 3) {
    out.insert(out.end(), image.palette.begin() + i, image.palette.begin() + i + 3);
    if (!core) out.push_back(0);
  }
  // Stored bottom-up unless the height is negative.
  for (std::uint32_t i = 0; i < rows; ++i) {
    // A negative height means top-down, so rows are written in order; otherwise the last row goes
    // first.
    const std::uint32_t y = image.height < 0 ? i : rows - 1 - i;
    out.insert(out.end(), image.pixels.begin() + y * rowBytes,
               image.pixels.begin() + (y + 1) * rowBytes);
    // Zero padding up to the 4-byte stride.
    out.insert(out.end(), stride - rowBytes, 0);
  }
  return out;
}

}  // namespace kx::test
