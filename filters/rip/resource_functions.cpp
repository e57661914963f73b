// The resource functions the converter calls back while it converts a page.
#include "resource_functions.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "filterpipeline.h"
#include "image_record.h"
#include "kx/hresult_error.h"
#include "objbase.h"
#include "read_stream_adapter.h"
#include "stringapiset.h"
#include "wincodec.h"

// Gives the three extern "C" resource functions default visibility, so the converter library can
// find them by name.
#define KX_EXPORT __attribute__((visibility("default")))

namespace kx {
namespace {

// The part may still be arriving from the filter before: its size is asked again for about
// ten seconds before the last size found is taken.
constexpr int kSizeTries = 1000;
// 1000 tries at 10 ms each make the ten seconds, shared by the size poll and the decoder retry.
constexpr auto kSizeWait = std::chrono::milliseconds(10);

std::u16string WideUri(const char* uri) {
  // With -1 the count includes the terminator, so 1 means an empty uri and 0 a failed conversion;
  // both give an empty name.
  const int length = MultiByteToWideChar(CP_ACP, 0, uri, -1, nullptr, 0);
  if (length <= 1) return {};
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, uri, -1, wide.data(), length);
  // Drops the terminator written into the last slot.
  wide.pop_back();
  return wide;
}

// The read stream of the page's part of that kind.
template <class PartInterface>
ComPtr<IPrintReadStream> OpenPartStream(IFixedPage* page, const char* uri) {
  ComPtr<IPrintReadStream> stream;
  if (!page || !uri) return stream;
  const std::u16string name = WideUri(uri);
  ComPtr<IUnknown> part;
  ComPtr<PartInterface> typed;
  // Any failing step leaves the stream null: a uri that converts to nothing, a part the page
  // lacks, a part not of PartInterface's kind, or one without a stream.
  if (name.empty() || FAILED(page->GetPagePart(name.c_str(), part.ReleaseAndGetAddressOf())) ||
      !part || FAILED(part.As(typed)) || FAILED(typed->GetStream(stream.ReleaseAndGetAddressOf())))
    stream.Reset();
  return stream;
}

// Reads exactly size bytes; false on a failure or an early end.
bool ReadWhole(IPrintReadStream* stream, BYTE* buffer, DWORD size) {
  DWORD done = 0;
  while (done < size) {
    ULONG read = 0;
    BOOL endOfFile = FALSE;
    // A short read continues from the offset reached; a zero-byte read before size counts as an
    // early end, so the loop cannot spin.
    if (FAILED(stream->ReadBytes(buffer + done, size - done, &read, &endOfFile)) || read == 0)
      return false;
    done += read;
  }
  return true;
}

template <class PartInterface>
BOOL ReadPartBytes(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                   BYTE** buffer, DWORD* size) {
  // Cleared first, so that every FALSE, even one for null arguments, leaves a null buffer and a
  // zero size.
  if (buffer) *buffer = nullptr;
  if (size) *size = 0;
  if (!allocate || !release || !buffer || !size) return FALSE;
  const HRESULT hr = HResultBoundary([&]() -> HRESULT {
    ComPtr<IPrintReadStream> stream = OpenPartStream<PartInterface>(page, uri);
    if (!stream) return E_FAIL;
    auto adapter = MakeComObject<ReadStreamAdapter>(stream.Get());
    STATSTG stat{};
    HRESULT statResult = E_FAIL;
    DWORD found = 0;
    // A zero size counts as not yet known: the loop stops at the first non-zero size, or else
    // after 1000 tries; if the last Stat succeeded with zero, found stays 0 and an empty part is
    // read.
    for (int attempt = 0; attempt < kSizeTries; ++attempt) {
      statResult = adapter->Stat(&stat, STATFLAG_NONAME);
      if (SUCCEEDED(statResult)) found = static_cast<DWORD>(stat.cbSize.QuadPart);
      if (SUCCEEDED(statResult) && found != 0) break;
      std::this_thread::sleep_for(kSizeWait);
    }
    // Only the last attempt's result counts, so a failing final Stat fails the read even after
    // earlier zero sizes.
    if (FAILED(statResult)) return statResult;
    auto* bytes = static_cast<BYTE*>(allocate(found));
    if (!bytes) return E_OUTOFMEMORY;
    // The bytes are read from the original stream, not the adapter; on a short read the buffer
    // goes back through release, so nothing stays allocated.
    if (!ReadWhole(stream.Get(), bytes, found)) {
      release(bytes);
      return E_FAIL;
    }
    *buffer = bytes;
    *size = found;
    return S_OK;
  });
  return SUCCEEDED(hr) ? TRUE : FALSE;
}

// True while the part may still be arriving: its size is not known yet. Once it is, the stream
// is whole and a decoder that fails on it fails for good.
bool StillArriving(IStream* stream) {
  STATSTG stat{};
  return FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0;
}

// The decoder for the stream, retried while the part is still arriving.
HRESULT OpenDecoder(IWICImagingFactory* factory, IStream* stream,
                    ComPtr<IWICBitmapDecoder>& decoder) {
  HRESULT hr = E_FAIL;
  // Every try seeks to offset 0, so the decoder sees the image from its first byte whatever an
  // earlier try consumed.
  for (int attempt = 0; attempt < kSizeTries; ++attempt) {
    const LARGE_INTEGER start{};
    hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr))
      hr = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                            decoder.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && decoder) return S_OK;
    // Once the size is known the bytes are all there, so a failure is final and no further sleep
    // follows.
    if (!StillArriving(stream)) break;
    std::this_thread::sleep_for(kSizeWait);
  }
  // A call that succeeded without giving a decoder still ends as E_FAIL.
  return FAILED(hr) ? hr : E_FAIL;
}

// The frame's colour profile in a colour context, or null when it has none.
ComPtr<IWICColorContext> FrameProfile(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                      UINT& size) {
  size = 0;
  ComPtr<IWICColorContext> context;
  UINT count = 0;
  // One slot, filled beforehand with a created context: only the frame's first profile is asked
  // for.
  IWICColorContext* contexts[1] = {};
  if (SUCCEEDED(factory->CreateColorContext(context.ReleaseAndGetAddressOf())))
    contexts[0] = context.Get();
  // A null-buffer GetProfileBytes reports the size only; no context on the frame, or any failure,
  // leaves size 0.
  if (!context || FAILED(frame->GetColorContexts(1, contexts, &count)) || count < 1 ||
      FAILED(context->GetProfileBytes(0, nullptr, &size)))
    size = 0;
  // Size 0 and a null context always go together.
  if (size == 0) context.Reset();
  return context;
}

// The bitmap's colours; false when it has none.
bool ReadPalette(IWICImagingFactory* factory, IWICBitmap* bitmap, std::vector<WICColor>& colors) {
  ComPtr<IWICPalette> palette;
  UINT count = 0;
  // An empty palette object is created and filled from the bitmap; a count of zero counts as no
  // palette.
  if (FAILED(factory->CreatePalette(palette.ReleaseAndGetAddressOf())) || !palette ||
      FAILED(bitmap->CopyPalette(palette.Get())) || FAILED(palette->GetColorCount(&count)) ||
      count == 0)
    return false;
  colors.resize(count);
  UINT actual = 0;
  if (FAILED(palette->GetColors(count, colors.data(), &actual)) || actual == 0) return false;
  colors.resize(std::min(actual, count));
  return true;
}

// Converts the bitmap row by row into the record's pixel area.
HRESULT ConvertPixels(IWICBitmap* bitmap, const ImageFormat& format, UINT width, UINT height,
                      RowState& state, BYTE* pixels) {
  // Rows are fetched one at a time in the source layout; the output row is width times channels,
  // e.g. 100 pixels at 3 channels give 300 bytes, so row y lands at y*300.
  std::vector<BYTE> row(SourceRowBytes(format, width));
  const std::size_t outRow = std::size_t{width} * format.channels;
  for (UINT y = 0; y < height; ++y) {
    const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), 1};
    const HRESULT hr = bitmap->CopyPixels(&rect, static_cast<UINT>(row.size()),
                                          static_cast<UINT>(row.size()), row.data());
    // Anything but S_OK stops the conversion; a success code such as S_FALSE becomes E_FAIL.
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    format.convert(row.data(), width, pixels + y * outRow, state);
  }
  return S_OK;
}

}  // namespace

// Every step that can fail is checked before the record is allocated, except the pixel conversion,
// which releases it on failure; a failed profile copy only zeroes the profile area.
HRESULT DecodeImageRecord(KxAllocate allocate, KxRelease release, IStream* stream, BYTE** buffer) {
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL,
                                IID_IWICImagingFactory, factory.ReleaseAndGetVoidAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(hr = OpenDecoder(factory.Get(), stream, decoder))) return hr;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmap> bitmap;
  // Only frame 0 is taken.
  if (FAILED(hr = decoder->GetFrame(0, frame.ReleaseAndGetAddressOf())) || !frame) return E_FAIL;
  if (FAILED(hr = factory->CreateBitmapFromSource(frame.Get(), WICBitmapCacheOnDemand,
                                                  bitmap.ReleaseAndGetAddressOf())) ||
      !bitmap)
    return E_FAIL;
  double dpiX = 0;
  double dpiY = 0;
  UINT width = 0;
  UINT height = 0;
  WICPixelFormatGUID pixelFormat{};
  if (FAILED(hr = frame->GetResolution(&dpiX, &dpiY)) ||
      FAILED(hr = bitmap->GetSize(&width, &height)) ||
      FAILED(hr = bitmap->GetPixelFormat(&pixelFormat)))
    return hr;
  UINT profileSize = 0;
  ComPtr<IWICColorContext> profile = FrameProfile(factory.Get(), frame.Get(), profileSize);
  const ImageFormat* format = FindImageFormat(pixelFormat);
  if (!format) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  // Record layout: header, pixels, then the profile in the last profileSize bytes; no value means
  // the sizes do not fit.
  const std::optional<DWORD> size = ImageRecordSize(width, height, format->channels, profileSize);
  if (!size) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
  RowState state;
  if (format->palette && !ReadPalette(factory.Get(), bitmap.Get(), state.palette))
    return WINCODEC_ERR_PALETTEUNAVAILABLE;

  auto* record = static_cast<BYTE*>(allocate(*size));
  if (!record) return E_OUTOFMEMORY;
  WriteImageRecordHeader(record, width, height, dpiX, dpiY, *format);
  // With no profile the offset equals the record's end and nothing is written there.
  const DWORD profileOffset = *size - profileSize;
  if (profileSize != 0) {
    UINT copied = 0;
    // The header names the profile only when its bytes were copied.
    if (SUCCEEDED(profile->GetProfileBytes(profileSize, record + profileOffset, &copied)))
      SetImageRecordProfile(record, profileOffset, profileSize);
    else
      std::memset(record + profileOffset, 0, profileSize);
  }
  hr = HResultBoundary([&] {
    return ConvertPixels(bitmap.Get(), *format, width, height, state,
                         record + kImageRecordHeaderSize);
  });
  if (FAILED(hr)) {
    release(record);
    return hr;
  }
  *buffer = record;
  return S_OK;
}

namespace {

HRESULT BuildImageRecord(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                         BYTE** buffer) {
  ComPtr<IPrintReadStream> stream = OpenPartStream<IPartImage>(page, uri);
  if (!stream) return E_FAIL;
  auto adapter = MakeComObject<ReadStreamAdapter>(stream.Get());
  return DecodeImageRecord(allocate, release, adapter.Get(), buffer);
}

BOOL ReadImageRecord(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                     BYTE** buffer) {
  if (buffer) *buffer = nullptr;
  if (!allocate || !release || !buffer) return FALSE;
  // Every failure becomes FALSE with *buffer still null, since it is set only on success.
  const HRESULT hr =
      HResultBoundary([&] { return BuildImageRecord(allocate, release, page, uri, buffer); });
  return SUCCEEDED(hr) ? TRUE : FALSE;
}

}  // namespace
}  // namespace kx

extern "C" {

// The two unnamed pointer arguments are not used.
KX_EXPORT BOOL GetXPSFontData(KxAllocate allocate, KxRelease release, IFixedPage* page,
                              const char* uri, void*, void*, BYTE** buffer, DWORD* size) {
  return kx::ReadPartBytes<IPartFont>(allocate, release, page, uri, buffer, size);
}

KX_EXPORT BOOL GetXPSICCData(KxAllocate allocate, KxRelease release, IFixedPage* page,
                             const char* uri, void*, void*, BYTE** buffer, DWORD* size) {
  return kx::ReadPartBytes<IPartColorProfile>(allocate, release, page, uri, buffer, size);
}

// Images reach the converter decoded, not as stored bytes.
KX_EXPORT BOOL GetXPSImageData(KxAllocate allocate, KxRelease release, IFixedPage* page,
                               const char* uri, void*, void*, BYTE** buffer) {
  return kx::ReadImageRecord(allocate, release, page, uri, buffer);
}

}  // extern "C"
