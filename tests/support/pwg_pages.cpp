/*
 * Decodes PWG Raster files into pages with libcups and answers pixel queries on them. ReadRaster
 * reads each header, then its rows, into one flat buffer. At, IsWhite and Inked index that buffer
 * by the header's bytes per line and bits per pixel, taking all-zero samples as white in CMYK and
 * all-255 samples as white otherwise.
 */
#include "pwg_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

namespace kx::test {

// Assumes 8 bits per sample. On an sRGB page 4961 pixels wide, a line is 14883 bytes, so pixel
// (900, 900) starts at byte 900 * 14883 + 2700.
std::vector<int> RasterPage::At(unsigned x, unsigned y) const {
  const unsigned samples = header.cupsBitsPerPixel / 8;
  const std::size_t at = std::size_t{y} * header.cupsBytesPerLine + std::size_t{x} * samples;
  return std::vector<int>(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                          pixels.begin() + static_cast<std::ptrdiff_t>(at + samples));
}

bool RasterPage::IsWhite(const std::vector<int>& pixel) const {
  const int white = header.cupsColorSpace == CUPS_CSPACE_CMYK ? 0 : 255;
  return std::all_of(pixel.begin(), pixel.end(), [&](int v) { return v == white; });
}

// Checks every fourth column and row: a 4961 by 7016 page gives 1241 by 1754 samples. A page with
// no pixels yields 0.
double RasterPage::Inked() const {
  std::size_t inked = 0, seen = 0;
  for (unsigned y = 0; y < header.cupsHeight; y += 4)
    for (unsigned x = 0; x < header.cupsWidth; x += 4, ++seen) inked += !IsWhite(At(x, y));
  return seen ? static_cast<double>(inked) / static_cast<double>(seen) : 0;
}

std::vector<RasterPage> ReadRaster(const std::string& path) {
  std::vector<RasterPage> pages;
  const int fd = open(path.c_str(), O_RDONLY);
  // An unreadable file yields no pages, which the callers' page-count checks then report.
  if (fd < 0) return pages;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  RasterPage page{};
  while (raster && cupsRasterReadHeader2(raster, &page.header)) {
    // The buffer is zero-filled, so rows after a short read stay zero.
    page.pixels.assign(std::size_t{page.header.cupsBytesPerLine} * page.header.cupsHeight, 0);
    for (unsigned y = 0; y < page.header.cupsHeight; ++y)
      if (cupsRasterReadPixels(raster,
                               page.pixels.data() + std::size_t{y} * page.header.cupsBytesPerLine,
                               page.header.cupsBytesPerLine) != page.header.cupsBytesPerLine)
        ADD_FAILURE() << path << ": page " << pages.size() + 1 << " cut short at row " << y;
    pages.push_back(std::move(page));
    // The moved-from page is reset before the next header is read into it.
    page = {};
  }
  if (raster) cupsRasterClose(raster);
  close(fd);
  return pages;
}

}  // namespace kx::test
