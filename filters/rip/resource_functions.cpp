// The resource functions the converter calls back while it converts a page.
#include "resource_functions.h"

#include <chrono>
#include <string>
#include <thread>

#include "filterpipeline.h"
#include "kx/hresult_error.h"
#include "read_stream_adapter.h"
#include "stringapiset.h"

#define KX_EXPORT __attribute__((visibility("default")))

namespace kx {
namespace {

// The part may still be arriving from the filter before: its size is asked again for about
// ten seconds before the last size found is taken.
constexpr int kSizeTries = 1000;
constexpr auto kSizeWait = std::chrono::milliseconds(10);

std::u16string WideUri(const char* uri) {
  const int length = MultiByteToWideChar(CP_ACP, 0, uri, -1, nullptr, 0);
  if (length <= 1) return {};
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, uri, -1, wide.data(), length);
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
    if (FAILED(stream->ReadBytes(buffer + done, size - done, &read, &endOfFile)) || read == 0)
      return false;
    done += read;
  }
  return true;
}

template <class PartInterface>
BOOL ReadPartBytes(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                   BYTE** buffer, DWORD* size) {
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
    for (int attempt = 0; attempt < kSizeTries; ++attempt) {
      statResult = adapter->Stat(&stat, STATFLAG_NONAME);
      if (SUCCEEDED(statResult)) found = static_cast<DWORD>(stat.cbSize.QuadPart);
      if (SUCCEEDED(statResult) && found != 0) break;
      std::this_thread::sleep_for(kSizeWait);
    }
    if (FAILED(statResult)) return statResult;
    auto* bytes = static_cast<BYTE*>(allocate(found));
    if (!bytes) return E_OUTOFMEMORY;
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

}  // namespace
}  // namespace kx

extern "C" {

KX_EXPORT BOOL GetXPSFontData(KxAllocate allocate, KxRelease release, IFixedPage* page,
                              const char* uri, void*, void*, BYTE** buffer, DWORD* size) {
  return kx::ReadPartBytes<IPartFont>(allocate, release, page, uri, buffer, size);
}

KX_EXPORT BOOL GetXPSICCData(KxAllocate allocate, KxRelease release, IFixedPage* page,
                             const char* uri, void*, void*, BYTE** buffer, DWORD* size) {
  return kx::ReadPartBytes<IPartColorProfile>(allocate, release, page, uri, buffer, size);
}

// Decoding images comes with the imaging component; until then the converter is told that the
// image is not available and goes on without it.
KX_EXPORT BOOL GetXPSImageData(KxAllocate, KxRelease, IFixedPage*, const char*, void*, void*,
                               BYTE** buffer) {
  if (buffer) *buffer = nullptr;
  return FALSE;
}

}  // extern "C"
