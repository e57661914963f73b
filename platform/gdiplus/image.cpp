// GDI+ images: loading from a file or a stream, sizes, resolutions, disposal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "file_path.h"
#include "gdiplus_image.h"
#include "rgba_rows.h"
#include "winbase.h"

namespace kx::gdiplus {

using Gdiplus::Status;

// kUnknownFormat and kUnsupported both become UnknownImageFormat, and any result not listed here,
// such as a bad image or a failed stream, becomes GenericError.
Status StatusOf(imaging::DecodeResult result) {
  switch (result) {
    case imaging::DecodeResult::kOk:
      return Gdiplus::Ok;
    case imaging::DecodeResult::kUnknownFormat:
    case imaging::DecodeResult::kUnsupported:
      return Gdiplus::UnknownImageFormat;
    case imaging::DecodeResult::kTooLarge:
      return Gdiplus::ValueOverflow;
    case imaging::DecodeResult::kOutOfMemory:
      return Gdiplus::OutOfMemory;
    default:
      return Gdiplus::GenericError;
  }
}

namespace {

// The errno is translated once and stored as the thread's last error, so a caller that gets
// Win32Error can still read the cause; only not-found and access-denied have GDI+ statuses of
// their own.
Status FileFailure(int error) {
  const DWORD code = Win32ErrorFromErrno(error);
  SetLastError(code);
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Gdiplus::FileNotFound;
  if (code == ERROR_ACCESS_DENIED) return Gdiplus::AccessDenied;
  return Gdiplus::Win32Error;
}

// Reads the whole file into bytes, sized by fstat; on failure bytes may hold a partial read, which
// the callers discard.
Status ReadFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes) {
  // Non-blocking, so that a pipe without a writer cannot hold the open.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return FileFailure(errno);
  struct stat status {};
  Status result = Gdiplus::Ok;
  if (fstat(descriptor, &status) != 0) {
    result = FileFailure(errno);
  } else if (!S_ISREG(status.st_mode)) {
    // EISDIR stands for every non-regular file, so these report whatever Win32 code that errno
    // translates to.
    result = FileFailure(EISDIR);  // directories, pipes and devices are no pictures
  } else if (static_cast<std::uint64_t>(status.st_size) > kMaxImageFileBytes) {
    // The size is checked before any allocation, so an oversized file costs no memory.
    result = Gdiplus::ValueOverflow;
  } else {
    // The buffer is sized once from fstat: a file that grows afterwards is read only up to that
    // size, and one that shrinks ends the loop at a zero-byte read.
    bytes->resize(static_cast<std::size_t>(status.st_size));
    std::size_t total = 0;
    while (total < bytes->size()) {
      const ssize_t got = read(descriptor, bytes->data() + total, bytes->size() - total);
      // An interrupted read is retried; any other error stops the loop with a file failure.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = FileFailure(errno);
        break;
      }
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
    }
    // Drops the unread tail when the file ended early.
    bytes->resize(total);
  }
  // Reached on every path once open succeeded, so the descriptor is closed whether or not the read
  // worked.
  close(descriptor);
  return result;
}

// Reads 64 KiB chunks until Read gives zero bytes. The limit is checked before each chunk, so the
// buffer can pass it by at most one chunk, and the final check refuses that; a stream of exactly
// the limit is accepted because the test is strictly greater.
Status ReadStreamBytes(IStream* stream, std::vector<std::uint8_t>* bytes) {
  constexpr ULONG kChunk = 65536;
  for (;;) {
    const std::size_t used = bytes->size();
    if (used > kMaxImageFileBytes) return Gdiplus::ValueOverflow;
    bytes->resize(used + kChunk);
    ULONG got = 0;
    const HRESULT hr = stream->Read(bytes->data() + used, kChunk, &got);
    // The count is clamped so that a stream claiming more than it was asked for cannot grow the
    // vector past what was read into.
    bytes->resize(used + std::min(got, kChunk));
    // Only a failing HRESULT stops the loop here; a success code other than S_OK with data keeps
    // reading.
    if (FAILED(hr)) return Gdiplus::Win32Error;
    if (got == 0) break;
  }
  return bytes->size() > kMaxImageFileBytes ? Gdiplus::ValueOverflow : Gdiplus::Ok;
}

// Opens the first frame and checks that it can be encoded.
Status OpenPicture(std::vector<std::uint8_t> bytes, Picture& image) {
  auto source = std::make_shared<imaging::MemoryByteSource>(std::move(bytes));
  imaging::DecodeResult result = imaging::OpenImage(source, &image.container);
  // Only frame 0 is opened, and its decoder stays in the Picture so that the first save can decode
  // from it without reopening.
  if (result == imaging::DecodeResult::kOk) result = image.container->OpenFrame(0, &image.frame);
  if (result != imaging::DecodeResult::kOk) return StatusOf(result);
  image.info = image.frame->Info();
  // The product is taken in 64 bits so it cannot wrap: 8192 x 8192 is exactly the limit and
  // passes, while 8193 x 8192 fails.
  if (std::uint64_t{image.info.width} * image.info.height > kMaxImagePixels)
    return Gdiplus::ValueOverflow;
  // Formats RowToRgba cannot convert are refused at load, so saving never meets them.
  if (!ConvertsToRgba(image.info.format)) return Gdiplus::UnknownImageFormat;
  return Gdiplus::Ok;
}

// On failure the unique_ptr frees the partly opened Picture and *out keeps the null the API
// functions stored.
template <class Image>
Status Make(std::vector<std::uint8_t> bytes, Image** out) {
  auto image = std::make_unique<Picture>();
  const Status status = OpenPicture(std::move(bytes), *image);
  if (status != Gdiplus::Ok) return status;
  *out = image.release();
  return Gdiplus::Ok;
}

// Turns an allocation failure while reading or decoding into OutOfMemory; any other exception
// passes through.
template <class Read>
Status Guarded(Read read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return Gdiplus::OutOfMemory;
  }
}

// A resolution of zero or below, which a decoder reports when a file states none, reads as 96 dpi.
Gdiplus::REAL Resolution(double dpi) { return dpi > 0 ? static_cast<Gdiplus::REAL>(dpi) : 96.0f; }

}  // namespace
}  // namespace kx::gdiplus

namespace Gdiplus {

extern "C" {

// *image is cleared before any work, so every failure after the parameter check leaves it null.
GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
  if (!filename || !image) return InvalidParameter;
  *image = nullptr;
  return kx::gdiplus::Guarded([&] {
    std::vector<std::uint8_t> bytes;
    const Status status = kx::gdiplus::ReadFileBytes(kx::LinuxPath(filename), &bytes);
    if (status != Ok) return status;
    return kx::gdiplus::Make(std::move(bytes), image);
  });
}

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
  if (!stream || !bitmap) return InvalidParameter;
  *bitmap = nullptr;
  return kx::gdiplus::Guarded([&] {
    std::vector<std::uint8_t> bytes;
    const Status status = kx::gdiplus::ReadStreamBytes(stream, &bytes);
    if (status != Ok) return status;
    return kx::gdiplus::Make(std::move(bytes), bitmap);
  });
}

GpStatus GdipDisposeImage(GpImage* image) {
  if (!image) return InvalidParameter;
  delete image;
  return Ok;
}

// The size comes from the first frame's header stored at load; nothing is decoded.
GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
  if (!image || !width) return InvalidParameter;
  *width = kx::gdiplus::PictureOf(image).info.width;
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
  if (!image || !height) return InvalidParameter;
  *height = kx::gdiplus::PictureOf(image).info.height;
  return Ok;
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution) {
  if (!image || !resolution) return InvalidParameter;
  *resolution = kx::gdiplus::Resolution(kx::gdiplus::PictureOf(image).info.dpiX);
  return Ok;
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution) {
  if (!image || !resolution) return InvalidParameter;
  *resolution = kx::gdiplus::Resolution(kx::gdiplus::PictureOf(image).info.dpiY);
  return Ok;
}

}  // extern "C"

}  // namespace Gdiplus
