/*
 * Turns a watermark picture file into a PNG held in memory and serves it. ConvertToPng has GDI+
 * load the file and save it as PNG to a temporary file, copies that file into an HGLOBAL stream
 * kept in png_, and deletes the file. Later calls reuse png_ and only rewind it, which PictureSize
 * and WritePart rely on before reading. PictureSize decodes the stream for its pixel counts and
 * resolution, and WritePart copies the stream into the part's write stream and then sets its
 * content type. GetResourceKey and GetPartUri derive names from the file name.
 */
#include "image_resource.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "gdiplus.h"
#include "gdiplus_result.h"
#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"
#include "kx/wide_format.h"
#include "objbase.h"
#include "winbase.h"
#include "write_chunked.h"

namespace kx {
namespace {

// Bytes read from the temporary file per ReadFile call.
constexpr ULONG kFileBlock = 100000;
// GetPartUri looks for the last path separator only within this many leading characters.
constexpr std::size_t kMaxNameScan = 260;

HRESULT SeekToStart(IStream* stream) {
  return stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
}

// The failure of a GDI+ or temporary-file step: the last error when it is one, else
// E_ACCESSDENIED.
HRESULT StepFailure() {
  const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
  return FAILED(hr) ? hr : E_ACCESSDENIED;
}

bool FindPngEncoder(CLSID* encoder) {
  using namespace Gdiplus;
  UINT count = 0;
  UINT size = 0;
  // A size smaller than one ImageCodecInfo means there is no codec record to read.
  if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0 || size < sizeof(ImageCodecInfo))
    return false;
  // Rounded up to whole 8-byte elements, which aligns the codec records and the data stored after
  // them: a size of 1001 gives 126 elements, or 1008 bytes.
  std::vector<std::uint64_t> buffer((size + 7) / 8);
  auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  if (GdipGetImageEncoders(count, size, encoders) != Ok) return false;
  for (UINT i = 0; i < count; ++i)
    if (encoders[i].MimeType && std::u16string_view(encoders[i].MimeType) == u"image/png") {
      *encoder = encoders[i].Clsid;
      return true;
    }
  return false;
}

// A file name may hold characters a part name cannot ("%", "#", "?", brackets, blanks...):
// those are percent-encoded, so that every picture gets a valid part name and its reference
// in the markup finds it.
std::u16string EscapeForPartName(std::u16string_view name) {
  static constexpr std::u16string_view kKept = u"-._~!$&'()*+,;=@";
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string escaped;
  for (const char16_t c : name) {
    // Units at or above 0x80 pass through untouched; only ASCII characters other than letters,
    // digits and kKept are escaped.
    const bool plain = c >= 0x80 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'a' && c <= u'z') || kKept.find(c) != std::u16string_view::npos;
    if (plain) {
      escaped.push_back(c);
    } else {
      // c is below 0x80 here, so c >> 4 is 0 to 7: '#' (0x23) becomes "%23", and a blank becomes
      // "%20".
      escaped += {u'%', kHex[c >> 4], kHex[c & 0xF]};
    }
  }
  return escaped;
}

// The image disposed when it goes out of scope.
struct ImageDeleter {
  void operator()(Gdiplus::GpImage* image) const { Gdiplus::GdipDisposeImage(image); }
};
using UniqueImage = std::unique_ptr<Gdiplus::GpImage, ImageDeleter>;

}  // namespace

HRESULT ImageResource::SaveAsPng(const WCHAR* tempFile) {
  using namespace Gdiplus;
  GpImage* loaded = nullptr;
  // StepFailure turns the loader's last error into the result, or E_ACCESSDENIED when none was
  // set.
  if (GdipLoadImageFromFile(fileName_.c_str(), &loaded) != Ok) return StepFailure();
  UniqueImage image(loaded);
  CLSID encoder{};
  if (!FindPngEncoder(&encoder)) return StepFailure();
  if (GdipSaveImageToFile(image.get(), tempFile, &encoder, nullptr) != Ok) return StepFailure();
  return S_OK;
}

HRESULT ImageResource::ReadIntoStream(const WCHAR* tempFile) {
  ComPtr<IStream> stream;
  // TRUE makes the stream free its memory block when it is released.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()))) return E_FAIL;
  // Share mode 0: nothing else may open the file while it is being copied.
  HANDLE file = CreateFileW(tempFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return E_FAIL;
  HRESULT hr = S_OK;
  std::vector<BYTE> block(kFileBlock, 0);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block.data(), kFileBlock, &read, nullptr)) {
      hr = E_FAIL;
      break;
    }
    ULONG written = 0;
    if (read > 0 && (FAILED(stream->Write(block.data(), read, &written)) || written != read)) {
      hr = E_FAIL;
      break;
    }
    // A short read means the end: a 250000-byte file is read as 100000, 100000 and 50000. At an
    // exact multiple the last read returns 0, which writes nothing and stops the loop.
    if (read < kFileBlock) break;
  }
  CloseHandle(file);
  // png_ is set only after a complete copy, so after a failure the next ConvertToPng tries again.
  if (SUCCEEDED(hr)) png_ = std::move(stream);
  return hr;
}

HRESULT ImageResource::ConvertToPng() {
  // Every later call only rewinds, because the reads in PictureSize and WritePart leave the stream
  // elsewhere.
  if (png_) return SeekToStart(png_.Get());
  return HResultBoundary([&] {
    // A stale error of an earlier call must not become this conversion's result.
    SetLastError(ERROR_SUCCESS);
    WCHAR tempPath[MAX_PATH] = {};
    WCHAR tempFile[MAX_PATH] = {};
    const DWORD pathLength = GetTempPathW(MAX_PATH, tempPath);
    // A result of MAX_PATH or more is the length the path would need, which means the buffer was
    // too small.
    if (pathLength == 0 || pathLength >= MAX_PATH) return StepFailure();
    // Unique value 0 makes GetTempFileNameW pick a free name and create the empty file, which GDI+
    // then overwrites.
    if (GetTempFileNameW(tempPath, u"temp", 0, tempFile) == 0) return StepFailure();
    // The temporary file is deleted whatever happens after it was made.
    HRESULT hr = SaveAsPng(tempFile);
    if (SUCCEEDED(hr)) hr = ReadIntoStream(tempFile);
    DeleteFileW(tempFile);
    // Copying the file left the stream at its end.
    if (SUCCEEDED(hr)) hr = SeekToStart(png_.Get());
    return hr;
  });
}

HRESULT ImageResource::PictureSize(float* width, float* height) {
  if (!width || !height) return E_POINTER;
  HRESULT hr = ConvertToPng();
  if (FAILED(hr)) return hr;
  using namespace Gdiplus;
  GpBitmap* loaded = nullptr;
  Status status = GdipCreateBitmapFromStream(png_.Get(), &loaded);
  if (status != Ok) return GdiplusResult(status);
  UniqueImage bitmap(loaded);
  UINT pixelsWide = 0;
  UINT pixelsHigh = 0;
  REAL dpiX = 0;
  REAL dpiY = 0;
  status = GdipGetImageWidth(bitmap.get(), &pixelsWide);
  if (status == Ok) status = GdipGetImageHeight(bitmap.get(), &pixelsHigh);
  if (status == Ok) status = GdipGetImageHorizontalResolution(bitmap.get(), &dpiX);
  if (status == Ok) status = GdipGetImageVerticalResolution(bitmap.get(), &dpiY);
  if (status != Ok) return GdiplusResult(status);
  // Pixels are scaled from the stated resolution to 96 per inch, so 600 pixels at 300 dpi give 192
  // units; a resolution of zero or below falls back to the raw pixel count.
  if (dpiX > 0 && dpiY > 0) {
    *width = 96 / dpiX * static_cast<float>(pixelsWide);
    *height = 96 / dpiY * static_cast<float>(pixelsHigh);
  } else {
    *width = static_cast<float>(pixelsWide);
    *height = static_cast<float>(pixelsHigh);
  }
  return S_OK;
}

HRESULT ImageResource::WritePart(IUnknown* part, IPrintWriteStream* stream) {
  if (!part || !stream) return E_POINTER;
  HRESULT hr = ConvertToPng();
  if (FAILED(hr)) return hr;
  // Reads of up to kMaxWriteChunk bytes continue until a read returns none, and each piece goes
  // through WriteChunked.
  std::vector<BYTE> piece(kMaxWriteChunk);
  for (;;) {
    ULONG read = 0;
    hr = png_->Read(piece.data(), kMaxWriteChunk, &read);
    if (FAILED(hr)) return hr;  // a part cut short is no success
    if (read == 0) break;
    hr = WriteChunked(stream, piece.data(), read, nullptr);
    if (FAILED(hr)) return hr;
  }
  ComPtr<IPartImage> image;
  // The content type is set only after all the bytes are written, so a part without IPartImage
  // fails after its stream has been filled.
  hr = part->QueryInterface(IID_IPartImage, image.ReleaseAndGetVoidAddressOf());
  if (FAILED(hr)) return hr;
  UniqueBstr contentType(SysAllocString(u"image/png"));
  if (!contentType.Get()) return E_OUTOFMEMORY;
  return image->SetImageContent(contentType.Get());
}

HRESULT ImageResource::GetResourceKey(std::u16string* key) {
  if (!key) return E_POINTER;
  return HResultBoundary([&] {
    *key = fileName_;
    return S_OK;
  });
}

HRESULT ImageResource::GetPartUri(std::u16string* uri) {
  if (!uri) return E_POINTER;
  return HResultBoundary([&] {
    // Only the first kMaxNameScan units are searched for a separator. The name then runs from the
    // last separator found there to the end of the full name, or it is the whole name when no
    // separator is found.
    const std::u16string_view scanned =
        std::u16string_view(fileName_).substr(0, std::min(fileName_.size(), kMaxNameScan));
    const std::size_t separator = scanned.find_last_of(u"\\/:");
    const std::u16string last =
        separator == std::u16string_view::npos ? fileName_ : fileName_.substr(separator + 1);
    *uri = WideFormat(u"/WM_%ws_%u.png", EscapeForPartName(last).c_str(), GetTickCount());
    return S_OK;
  });
}

}  // namespace kx
