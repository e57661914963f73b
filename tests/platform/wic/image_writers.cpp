/*
 * Encodes small PNG, JPEG and TIFF files in memory from the plain descriptions in image_writers.h,
 * and also makes repeatable noise bytes and a bare ICC profile header for the decoder tests. PNG
 * output goes through libpng with a write callback that appends to a byte vector. JPEG output goes
 * through libjpeg into a buffer from jpeg_mem_dest. TIFF output goes through libtiff into a
 * temporary file, which is read back and then removed. Each writer copies the caller's pixels and
 * pads them with zeros to the size the format needs, so a short pixel vector still gives a whole
 * image. A libpng error, or a failure to create or open the TIFF file, throws std::runtime_error.
 */
#include "image_writers.h"

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace kx::test {
namespace {

// libpng calls this for each piece of encoded output. It appends the piece to the Bytes vector
// registered through png_set_write_fn, so the file builds up in memory in the order libpng emits
// it.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Output goes straight into the vector and nothing is buffered elsewhere, so a flush has nothing
// to do.
void FlushPng(png_structp) {}

}  // namespace

Bytes WritePng(const PngImage& image) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here. Both structs are freed before the throw, so no
  // libpng state outlives the call. The jump point must be set before any call below that can
  // fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png write failed");
  }
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  // Width, height, depth and colour type are passed on unchecked; an invalid combination is left
  // to libpng and reaches the error path above.
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Only complete triples become palette entries: 7 palette bytes give two colours, and the
  // trailing byte is dropped.
  for (std::size_t i = 0; i + 2 < image.palette.size(); i += 3)
    palette.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!image.transparency.empty()) {
    // For palette images the tRNS bytes are one alpha per palette entry, in order. For example,
    // {128} makes entry 0 half transparent and leaves later entries opaque.
    if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, image.transparency.data(),
                   static_cast<int>(image.transparency.size()), nullptr);
    } else {
      png_color_16 value{};
      // Other colour types read big-endian 16-bit samples, two bytes each. For example, {0, 1, 0,
      // 2, 0, 3} gives red 1, green 2 and blue 3; gray uses only the first pair.
      auto sample = [&](std::size_t i) {
        return static_cast<png_uint_16>(image.transparency[2 * i] << 8 |
                                        image.transparency[2 * i + 1]);
      };
      if (image.colorType == PNG_COLOR_TYPE_GRAY) {
        value.gray = sample(0);
      } else {
        value.red = sample(0);
        value.green = sample(1);
        value.blue = sample(2);
      }
      png_set_tRNS(png, info, nullptr, 0, &value);
    }
  }
  // The profile is stored under the name "test" with compression type 0.
  if (!image.profile.empty())
    png_set_iCCP(png, info, "test", 0, image.profile.data(),
                 static_cast<png_uint_32>(image.profile.size()));
  // The same density is written for both axes, in pixels per metre; 0 writes no pHYs chunk.
  if (image.pixelsPerMeter)
    png_set_pHYs(png, info, image.pixelsPerMeter, image.pixelsPerMeter, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Row size depends on width, depth and colour type. Two 8-bit RGB pixels give 6 bytes, and eight
  // 1-bit gray pixels give 1 byte.
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(image.height);
  // The copy is resized so that a short or empty pixel vector is zero-padded to the full image and
  // is not read past its end.
  Bytes pixels = image.pixels;
  pixels.resize(rowBytes * image.height);
  // png_write_image needs a pointer for every row of the whole image, because Adam7 interlacing
  // visits every row in each of its passes.
  for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Encodes an 8-bit JPEG at quality 100 into a malloc'd buffer and returns a copy of it. Nothing in
// this function turns a libjpeg error into an exception.
Bytes WriteJpeg(const JpegImage& image) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error manager must be attached before jpeg_create_compress, which reports errors through
  // it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = image.components;
  // The component count picks the colour space: 1 is gray, 4 is CMYK, and any other count is
  // treated as RGB.
  cinfo.in_color_space = image.components == 1   ? JCS_GRAYSCALE
                         : image.components == 4 ? JCS_CMYK
                                                 : JCS_RGB;
  // jpeg_set_defaults resets the density and marker fields, so the density settings below must
  // come after it. Quality 100 keeps the loss small, and the tests' per-byte tolerances cover what
  // remains.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // A JFIF header is written only for gray and RGB; CMYK output has none.
  cinfo.write_JFIF_header = image.components != 4;
  cinfo.density_unit = static_cast<UINT8>(image.densityUnit);
  cinfo.X_density = image.densityX;
  cinfo.Y_density = image.densityY;
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline, so the
  // Exif and ICC data are written here. JPEG_APP0 + 1 is the APP1 marker, and its body starts with
  // "Exif\0\0".
  if (!image.exif.empty()) {
    Bytes body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), image.exif.begin(), image.exif.end());
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, body.data(), static_cast<unsigned>(body.size()));
  }
  if (!image.profile.empty())
    jpeg_write_icc_profile(&cinfo, image.profile.data(),
                           static_cast<unsigned>(image.profile.size()));
  Bytes pixels = image.pixels;
  // Each sample is one byte, so an 8-pixel RGB row is 24 bytes.
  const std::size_t rowBytes = std::size_t{image.width} * image.components;
  pixels.resize(rowBytes * image.height);
  // Each jpeg_write_scanlines call here consumes one row and advances next_scanline.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = pixels.data() + cinfo.next_scanline * rowBytes;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer and its size are final only after jpeg_finish_compress. They are copied into the
  // result before the buffer is freed, because libjpeg allocated it.
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

Bytes WriteTiff(const TiffImage& image) {
  // libtiff writes through a path. mkstemp replaces the XXXXXX to make a new unique file, and its
  // descriptor is closed so that TIFFOpen can reopen the file by name.
  char path[] = "/tmp/kx-wic-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  TIFF* tiff = TIFFOpen(path, "w");
  if (!tiff) throw std::runtime_error("TIFFOpen failed");
  // Bytes per row are rounded up to whole bytes. With separate planes a plane row holds one sample
  // per pixel, so the result is divided by the sample count. For example, width 2 with 3 samples
  // of 8 bits gives 6 bytes, or 2 bytes per plane.
  const std::size_t rowBytes = (std::size_t{image.width} * image.samples * image.bits + 7) / 8 /
                               (image.separatePlanes ? image.samples : 1);
  // Every page sets the same tags and writes the same pixels. TIFFWriteDirectory at the end of the
  // loop closes the current directory so the next pass starts a new one, so pages = 3 gives three
  // identical directories.
  for (int page = 0; page < image.pages; ++page) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.photometric);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, image.sampleFormat);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                 image.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (image.extraSample) {
      // Exactly one extra sample is declared, and it is the last sample of each pixel.
      const std::uint16_t types[] = {image.extraSample};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    if (!image.colormap.empty()) {
      // The colormap is three equal runs (red, then green, then blue), and n is the number of
      // entries per channel. For example, 48 values give 16 entries, one for each 4-bit index.
      const std::size_t n = image.colormap.size() / 3;
      TIFFSetField(tiff, TIFFTAG_COLORMAP, image.colormap.data(), image.colormap.data() + n,
                   image.colormap.data() + 2 * n);
    }
    if (!image.profile.empty())
      TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(image.profile.size()),
                   image.profile.data());
    // The three resolution tags are written together or not at all, depending only on resolutionX.
    if (image.resolutionX > 0) {
      TIFFSetField(tiff, TIFFTAG_XRESOLUTION, image.resolutionX);
      TIFFSetField(tiff, TIFFTAG_YRESOLUTION, image.resolutionY);
      TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, image.resolutionUnit);
    }
    Bytes pixels = image.pixels;
    // Zero-pads the pixels to one full plane per sample when planes are separate, or to one
    // interleaved image otherwise.
    pixels.resize(rowBytes * image.height * (image.separatePlanes ? image.samples : 1));
    if (image.tileSize) {
      TIFFSetField(tiff, TIFFTAG_TILEWIDTH, image.tileSize);
      TIFFSetField(tiff, TIFFTAG_TILELENGTH, image.tileSize);
      // Tiling assumes whole bytes per pixel; for 8-bit RGB, pixelBytes is 3.
      const std::size_t pixelBytes = std::size_t{image.samples} * image.bits / 8;
      Bytes tile(std::size_t{image.tileSize} * image.tileSize * pixelBytes);
      for (std::uint32_t ty = 0; ty < image.height; ty += image.tileSize)
        for (std::uint32_t tx = 0; tx < image.width; tx += image.tileSize) {
          // Each tile is cleared first, so any part past the right or bottom edge holds zeros. In
          // a 20 x 20 image with 16-pixel tiles, the tiles at x 16 or y 16 hold only 4 image
          // columns or rows.
          std::fill(tile.begin(), tile.end(), 0);
          for (std::uint32_t y = ty; y < std::min(image.height, ty + image.tileSize); ++y)
            for (std::uint32_t x = tx; x < std::min(image.width, tx + image.tileSize); ++x)
              std::memcpy(tile.data() + ((y - ty) * image.tileSize + (x - tx)) * pixelBytes,
                          pixels.data() + y * rowBytes + x * pixelBytes, pixelBytes);
          TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
        }
    } else {
      // Two rows go in each strip, so a 3-row image has two strips.
      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
      const int planes = image.separatePlanes ? image.samples : 1;
      // Separate planes are written one after another; plane p's rows start p × height rows into
      // the buffer, and p is passed as the sample index. Contiguous data makes one pass.
      for (int plane = 0; plane < planes; ++plane)
        for (std::uint32_t y = 0; y < image.height; ++y)
          TIFFWriteScanline(tiff, pixels.data() + (plane * image.height + y) * rowBytes, y,
                            static_cast<std::uint16_t>(plane));
    }
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  // The file is read back only after TIFFClose has flushed it, and it is deleted afterwards.
  std::ifstream file(path, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path);
  return out;
}

// The state starts from the same seed on every call, so equal counts give equal bytes, and a
// shorter result is a prefix of a longer one. Each byte is bits 16 to 23 of the state after it is
// advanced.
Bytes Noise(std::size_t count) {
  Bytes out(count);
  std::uint32_t state = 12345;
  for (auto& byte : out) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return out;
}

Bytes MakeIccProfile(std::uint32_t size, const char* colorSpace) {
  Bytes profile(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    // put32 stores the most significant byte first, which is the byte order of ICC header fields.
    for (int i = 0; i < 4; ++i) profile[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  // putText copies exactly four bytes, so colorSpace must have at least four characters; "RGB "
  // carries a trailing space for this reason.
  auto putText = [&](std::size_t at, const char* text) { std::memcpy(&profile[at], text, 4); };
  // The first header field is the profile's own size, so it always matches the length of the
  // returned vector.
  put32(0, size);
  put32(8, 0x02100000);
  putText(12, "mntr");
  putText(16, colorSpace);
  putText(20, "XYZ ");
  putText(36, "acsp");
  // D50 illuminant, s15.16
  put32(68, 0x0000F6D6);
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  put32(128, 0);  // no tags
  // Bytes from 132 on hold the low byte of their own offset (byte 260 holds 4), so a copy that is
  // cut short or shifted compares unequal to the original.
  for (std::size_t i = 132; i < size; ++i) profile[i] = static_cast<std::uint8_t>(i);
  return profile;
}

}  // namespace kx::test
