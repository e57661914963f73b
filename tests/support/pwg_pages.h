// PWG Raster read back as a printer would, with libcups' raster reader: each page's header and
// its whole bitmap.
#pragma once

#include <cups/raster.h>

#include <string>
#include <vector>

namespace kx::test {

struct RasterPage {
  cups_page_header2_t header;
  std::vector<unsigned char> pixels;  // the whole bitmap, BytesPerLine a row

  // The pixel's samples (1, 3 or 4 bytes at 8 bits).
  std::vector<int> At(unsigned x, unsigned y) const;
  bool IsWhite(const std::vector<int>& pixel) const;
  // The share of pixels that are not white, of every fourth pixel both ways.
  double Inked() const;
};

// Every page of the stream in `path`; a page cut short is a test failure.
std::vector<RasterPage> ReadRaster(const std::string& path);

}  // namespace kx::test
