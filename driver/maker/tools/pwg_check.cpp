// kxpwgcheck: reads PWG Raster with libcups' raster reader.
//   kxpwgcheck info IN.pwg                 one line of header fields per page
//   kxpwgcheck png IN.pwg PREFIX           each page as PREFIX-N.png (N from 1)
//   kxpwgcheck compare IN.pwg REF.png...   each page against its reference picture: the share
//                                          of pixels that differ beyond anti-aliasing
// A pixel differs beyond anti-aliasing when no pixel of the other picture within one pixel of
// it is within 64 (of 255) in every channel. Exit status 1 when the stream cannot be read.
#include <cups/raster.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Packed 8-bit RGB rows with no padding: width * height * 3 bytes.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// One page's samples as RGB.
Picture ToRgb(const cups_page_header2_t& h, const std::vector<unsigned char>& data) {
  // Samples are indexed by pixel number at one byte per colour.
  Picture p{h.cupsWidth, h.cupsHeight,
            std::vector<unsigned char>(std::size_t{h.cupsWidth} * h.cupsHeight * 3)};
  for (std::size_t i = 0; i < std::size_t{h.cupsWidth} * h.cupsHeight; ++i) {
    unsigned char* out = &p.rgb[i * 3];
    if (h.cupsNumColors == 1) {
      out[0] = out[1] = out[2] = data[i];
    } else if (h.cupsNumColors == 4) {
      const unsigned char* c = &data[i * 4];
      // Black is folded into each channel. Example: C 0 and K 128 give 255 * 127 / 255 = 127.
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<unsigned char>((255 - c[k]) * (255 - c[3]) / 255);
    } else {
      // Any other colour count is read as three RGB bytes.
      std::copy_n(&data[i * 3], 3, out);
    }
  }
  return p;
}

bool ReadPng(const char* file, Picture* p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) return false;
  // Setting the format after the header read makes libpng convert any PNG to 8-bit RGB.
  image.format = PNG_FORMAT_RGB;
  p->width = image.width;
  p->height = image.height;
  p->rgb.resize(PNG_IMAGE_SIZE(image));
  // Transparent pixels are composited over white. A stride of 0 means packed rows.
  png_color white{255, 255, 255};
  return png_image_finish_read(&image, &white, p->rgb.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& file, const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = p.width;
  image.height = p.height;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, file.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

// True when some pixel of b in the 3x3 block around (x, y), clipped to b's edges, is within 64 of
// a's pixel in all three channels.
bool Near(const Picture& a, unsigned x, unsigned y, const Picture& b) {
  const unsigned char* pa = &a.rgb[(std::size_t{y} * a.width + x) * 3];
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const long bx = static_cast<long>(x) + dx, by = static_cast<long>(y) + dy;
      if (bx < 0 || by < 0 || bx >= static_cast<long>(b.width) || by >= static_cast<long>(b.height))
        continue;
      const unsigned char* pb =
          &b.rgb[(static_cast<std::size_t>(by) * b.width + static_cast<std::size_t>(bx)) * 3];
      if (std::abs(pa[0] - pb[0]) <= 64 && std::abs(pa[1] - pb[1]) <= 64 &&
          std::abs(pa[2] - pb[2]) <= 64)
        return true;
    }
  }
  return false;
}

// Share of the common area's pixels differing beyond anti-aliasing, both ways.
double Differing(const Picture& a, const Picture& b) {
  // Only the common area counts. Each pixel is tested from both pictures, so a mark present in
  // only one of them shows.
  const unsigned w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  std::size_t differ = 0;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      if (!Near(a, x, y, b) || !Near(b, x, y, a)) ++differ;
  // Example: 100x100 against 100x90 with 90 differing pixels gives 100 * 90 / 9000 = 1.000%. An
  // empty common area reports 100.
  return w && h ? 100.0 * static_cast<double>(differ) / (double{1} * w * h) : 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kxpwgcheck info|png|compare IN.pwg [PREFIX | REF.png...]\n");
    return 2;
  }
  const std::string mode = argv[1];
  // Each page's rows are read in full before the mode is looked at, so the reader always stands at
  // the next header.
  const int fd = open(argv[2], O_RDONLY);
  if (fd < 0) return std::fprintf(stderr, "kxpwgcheck: cannot open %s\n", argv[2]), 1;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  if (!raster) return std::fprintf(stderr, "kxpwgcheck: %s is not a raster stream\n", argv[2]), 1;
  cups_page_header2_t h;
  int page = 0;
  int status = 0;
  while (cupsRasterReadHeader2(raster, &h)) {
    ++page;
    std::vector<unsigned char> data(std::size_t{h.cupsBytesPerLine} * h.cupsHeight);
    for (unsigned y = 0; y < h.cupsHeight; ++y) {
      if (cupsRasterReadPixels(raster, &data[std::size_t{y} * h.cupsBytesPerLine],
                               h.cupsBytesPerLine) != h.cupsBytesPerLine) {
        std::fprintf(stderr, "kxpwgcheck: page %d is cut short\n", page);
        return 1;
      }
    }
    if (mode == "info") {
      std::printf(
          "page %d: class %s size %ux%u dpi %ux%u colorspace %d colors %u bpc %u bpp %u bpl %u "
          "duplex %u tumble %u copies %u orientation %d quality %u pagesize %ux%u name %s "
          "imagebox %u,%u,%u,%u position %u\n",
          page, h.MediaClass, h.cupsWidth, h.cupsHeight, h.HWResolution[0], h.HWResolution[1],
          static_cast<int>(h.cupsColorSpace), h.cupsNumColors, h.cupsBitsPerColor,
          h.cupsBitsPerPixel, h.cupsBytesPerLine, h.Duplex, h.Tumble, h.NumCopies,
          static_cast<int>(h.Orientation), h.cupsInteger[CUPS_RASTER_PWG_PrintQuality],
          h.PageSize[0], h.PageSize[1], h.cupsPageSizeName,
          h.cupsInteger[CUPS_RASTER_PWG_ImageBoxLeft], h.cupsInteger[CUPS_RASTER_PWG_ImageBoxTop],
          h.cupsInteger[CUPS_RASTER_PWG_ImageBoxRight],
          h.cupsInteger[CUPS_RASTER_PWG_ImageBoxBottom], h.MediaPosition);
    } else if (mode == "png" && argc > 3) {
      if (!WritePng(std::string(argv[3]) + "-" + std::to_string(page) + ".png", ToRgb(h, data)))
        status = 1;
    } else if (mode == "compare") {
      Picture reference;
      // Page N is compared with argv[N + 2], the Nth reference after the PWG file. A missing or
      // unreadable reference marks failure and moves on to the next page.
      if (page + 2 >= argc || !ReadPng(argv[page + 2], &reference)) {
        std::printf("page %d: no reference\n", page);
        status = 1;
        continue;
      }
      const Picture ours = ToRgb(h, data);
      std::printf("page %d: size %ux%u reference %ux%u differing %.3f%%\n", page, ours.width,
                  ours.height, reference.width, reference.height, Differing(ours, reference));
    }
  }
  // The page count is printed in every mode. An unknown mode only counts pages, and png without a
  // PREFIX writes nothing.
  std::printf("pages %d\n", page);
  cupsRasterClose(raster);
  close(fd);
  return status;
}
