// Saving a GDI+ image as PNG with libpng. The picture is decoded front to back in bands and
// each row is converted and written as soon as it is decoded, then dropped, so that memory
// holds a band (an interlaced source is decoded whole).
//
// libpng reports errors by longjmp: every call into it runs inside a Guarded function whose
// frame holds nothing with a destructor.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "file_path.h"
#include "gdiplus_image.h"
#include "rgba_rows.h"
#include "winbase.h"

namespace kx::gdiplus {
namespace {

constexpr std::uint32_t kBandRows = 64;

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Rows handed to the decoder, each allocated when asked for and dropped once written.
class RowStore final : public imaging::RowSink {
 public:
  explicit RowStore(std::size_t rowBytes) : rowBytes_(rowBytes) {}
  std::uint8_t* Row(std::uint32_t y) override {
    std::unique_ptr<std::uint8_t[]>& row = rows_[y];
    if (!row) row.reset(new std::uint8_t[rowBytes_]());
    return row.get();
  }
  void Drop(std::uint32_t y) { rows_.erase(y); }

 private:
  std::size_t rowBytes_;
  std::unordered_map<std::uint32_t, std::unique_ptr<std::uint8_t[]>> rows_;
};

struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int colorType;
  png_uint_32 pixelsPerMeterX;  // 0: no resolution
  png_uint_32 pixelsPerMeterY;
};

bool GuardedStart(png_structp png, png_infop info, FILE* file, const PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, header->width, header->height, 8, header->colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (header->pixelsPerMeterX && header->pixelsPerMeterY)
    png_set_pHYs(png, info, header->pixelsPerMeterX, header->pixelsPerMeterY, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // RGB output drops the fourth byte of each RGBA pixel.
  if (header->colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  return true;
}

bool GuardedWriteRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool GuardedFinish(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

png_uint_32 PixelsPerMeter(double dpi) {
  return dpi > 0 && dpi < 1e6 ? static_cast<png_uint_32>(std::lround(dpi / 0.0254)) : 0;
}

// The frame decoder of the image's first frame, opened again when an earlier save used it.
Gdiplus::Status TakeFrame(Picture& image, std::unique_ptr<imaging::FrameDecoder>* frame) {
  if (image.frame) {
    *frame = std::move(image.frame);
    return Gdiplus::Ok;
  }
  return StatusOf(image.container->OpenFrame(0, frame));
}

// Decodes and writes every row; the file is open and the PNG header not yet written.
Gdiplus::Status WriteRows(Picture& image, png_structp png, png_infop info, FILE* file) {
  std::unique_ptr<imaging::FrameDecoder> frame;
  if (const Gdiplus::Status status = TakeFrame(image, &frame); status != Gdiplus::Ok) return status;
  const imaging::FrameInfo& frameInfo = frame->Info();
  const PngHeader header{frameInfo.width, frameInfo.height,
                         HasAlpha(frameInfo) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                         PixelsPerMeter(frameInfo.dpiX), PixelsPerMeter(frameInfo.dpiY)};
  if (!GuardedStart(png, info, file, &header)) return Gdiplus::Win32Error;
  RowStore rows(imaging::RowBytes(frameInfo.width, frameInfo.format));
  std::vector<std::uint8_t> rgba(std::size_t{frameInfo.width} * 4);
  std::uint32_t complete = 0;
  for (std::uint32_t y = 0; y < frameInfo.height; ++y) {
    if (complete <= y) {
      const std::uint32_t wanted = std::min(frameInfo.height, y + kBandRows);
      const imaging::DecodeResult result = frame->Decode(rows, wanted, &complete);
      if (result != imaging::DecodeResult::kOk) return StatusOf(result);
      if (complete <= y) return Gdiplus::GenericError;
    }
    RowToRgba(frameInfo, rows.Row(y), rgba.data());
    rows.Drop(y);
    if (!GuardedWriteRow(png, rgba.data())) return Gdiplus::Win32Error;
  }
  return GuardedFinish(png, info) ? Gdiplus::Ok : Gdiplus::Win32Error;
}

Gdiplus::Status SavePng(Picture& image, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    SetLastError(Win32ErrorFromErrno(errno));
    return Gdiplus::Win32Error;
  }
  SetLastError(ERROR_SUCCESS);
  Gdiplus::Status status = Gdiplus::OutOfMemory;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info) {
    try {
      status = WriteRows(image, png, info, file);
    } catch (const std::bad_alloc&) {
      status = Gdiplus::OutOfMemory;
    }
  }
  png_destroy_write_struct(&png, &info);
  const int writeError = std::ferror(file) ? errno : 0;
  if (std::fclose(file) != 0 && status == Gdiplus::Ok) status = Gdiplus::Win32Error;
  if (writeError && status == Gdiplus::Ok) status = Gdiplus::Win32Error;
  if (status == Gdiplus::Win32Error && GetLastError() == ERROR_SUCCESS)
    SetLastError(writeError ? Win32ErrorFromErrno(writeError) : ERROR_GEN_FAILURE);
  if (status != Gdiplus::Ok) unlink(path.c_str());
  return status;
}

}  // namespace
}  // namespace kx::gdiplus

namespace Gdiplus {

extern "C" GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename,
                                        const CLSID* clsidEncoder, const EncoderParameters*) {
  if (!image || !filename || !*filename || !clsidEncoder) return InvalidParameter;
  if (*clsidEncoder != CLSID_PngEncoder) return UnknownImageFormat;
  return kx::gdiplus::SavePng(kx::gdiplus::PictureOf(image), kx::LinuxPath(filename));
}

}  // namespace Gdiplus
