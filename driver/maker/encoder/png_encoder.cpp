// kxpngenc.so: the encoder interface of kxpwgenc.so, writing each sheet as a PNG picture (8-bit
// RGB) instead of a PWG Raster page, for previews of exactly what the printer would get. The
// pictures follow one another in the stream, one per page; each row goes to libpng as it comes,
// so no more than a row is held. Grey and CMYK rows become RGB as kxpwgcheck shows them.
//
// libpng reports errors by longjmp: the functions that call it hold no objects with
// destructors, and every libpng state lives in the Encoder.
#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "kxpwgenc.h"
#include "new_encoder.h"
#include "raster_size.h"

namespace {

struct Encoder {
  KxEncoderWrite write = nullptr;
  void* context = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool failed = false;
  uint32_t width = 0;
  uint32_t rowsLeft = 0;
  uint32_t bytesPerLine = 0;
  int channels = 0;
  std::vector<png_byte> rgb;  // one row
};

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* encoder = static_cast<Encoder*>(png_get_io_ptr(png));
  if (encoder->failed || !encoder->write(encoder->context, data, length)) {
    encoder->failed = true;
    png_error(png, "the output refused the picture");
  }
}

void Flush(png_structp) {}

// libpng's messages are not the job's output: a failure is the call's result.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warn(png_structp, png_const_charp) {}

void DropPage(Encoder* encoder) {
  if (encoder->png) png_destroy_write_struct(&encoder->png, &encoder->info);
  encoder->png = nullptr;
  encoder->info = nullptr;
}

// The page's picture header; false after a libpng error.
bool BeginPicture(Encoder* encoder, const KxEncoderPage* page, uint32_t height) {
  encoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
  if (!encoder->png) return false;
  encoder->info = png_create_info_struct(encoder->png);
  if (!encoder->info) return false;
  if (setjmp(png_jmpbuf(encoder->png))) return false;
  png_set_write_fn(encoder->png, encoder, WriteData, Flush);
  png_set_IHDR(encoder->png, encoder->info, encoder->width, height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The sheet's resolution, so that a viewer can show it at its real size (dots per metre).
  png_set_pHYs(encoder->png, encoder->info,
               static_cast<png_uint_32>(page->resolutionX * 10000.0 / 254.0 + 0.5),
               static_cast<png_uint_32>(page->resolutionY * 10000.0 / 254.0 + 0.5),
               PNG_RESOLUTION_METER);
  // Sheets are mostly white: the fastest deflate level and one cheap filter keep a preview
  // near the speed of the PWG Raster of the same job, at little cost in size.
  png_set_compression_level(encoder->png, 1);
  png_set_filter(encoder->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(encoder->png, encoder->info);
  return true;
}

void ToRgb(const Encoder* encoder, const uint8_t* in, png_bytep out) {
  for (uint32_t x = 0; x < encoder->width; ++x, out += 3) {
    if (encoder->channels == 1) {
      out[0] = out[1] = out[2] = in[x];
    } else if (encoder->channels == 4) {
      const uint8_t* c = in + size_t{x} * 4;
      for (int k = 0; k < 3; ++k) out[k] = static_cast<png_byte>((255 - c[k]) * (255 - c[3]) / 255);
    } else {
      const uint8_t* c = in + size_t{x} * 3;
      out[0] = c[0];
      out[1] = c[1];
      out[2] = c[2];
    }
  }
}

bool WriteRow(Encoder* encoder) {
  if (setjmp(png_jmpbuf(encoder->png))) return false;
  png_write_row(encoder->png, encoder->rgb.data());
  return true;
}

bool EndPicture(Encoder* encoder) {
  if (setjmp(png_jmpbuf(encoder->png))) return false;
  png_write_end(encoder->png, encoder->info);
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* KxEncoderOpen(KxEncoderWrite write, void* context) {
  return kx::maker::NewEncoder<Encoder>(write, context);
}

__attribute__((visibility("default"))) int KxEncoderStartPage(void* handle,
                                                              const KxEncoderPage* page,
                                                              KxEncoderGeometry* geometry) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder || !page || !geometry || encoder->png || encoder->failed) return 0;
  const std::optional<kx::maker::RasterSize> size = kx::maker::PageRasterSize(*page);
  if (!size || (page->channels != 1 && page->channels != 3 && page->channels != 4)) return 0;
  encoder->width = size->width;
  encoder->channels = page->channels;
  encoder->bytesPerLine = size->width * static_cast<uint32_t>(page->channels);
  try {
    encoder->rgb.resize(size_t{size->width} * 3);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!BeginPicture(encoder, page, size->height)) {
    encoder->failed = true;
    DropPage(encoder);
    return 0;
  }
  encoder->rowsLeft = size->height;
  *geometry = {size->width, size->height, encoder->bytesPerLine};
  return 1;
}

__attribute__((visibility("default"))) int KxEncoderWriteRows(void* handle, const uint8_t* rows,
                                                              uint32_t count) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder || !encoder->png || encoder->failed || !rows || count > encoder->rowsLeft) return 0;
  for (uint32_t row = 0; row < count; ++row) {
    ToRgb(encoder, rows + size_t{row} * encoder->bytesPerLine, encoder->rgb.data());
    if (!WriteRow(encoder)) {
      encoder->failed = true;
      return 0;
    }
  }
  encoder->rowsLeft -= count;
  return 1;
}

__attribute__((visibility("default"))) int KxEncoderEndPage(void* handle) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder || !encoder->png) return 0;
  const bool ended = !encoder->failed && encoder->rowsLeft == 0 && EndPicture(encoder);
  DropPage(encoder);
  if (!ended) encoder->failed = true;
  return ended;
}

__attribute__((visibility("default"))) int KxEncoderClose(void* handle) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder) return 0;
  const bool ok = !encoder->png && !encoder->failed;
  DropPage(encoder);
  delete encoder;
  return ok;
}

}  // extern "C"
