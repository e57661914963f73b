/*
 * Reads an image part from the package, resolved against the page's part name, and copies it into
 * a memory stream. DecodeImageRecord then turns the stream into an image record in *buffer, using
 * the converter's allocator. COM is initialized on this thread around the decode.
 */
#include "package_images.h"

#include <limits>
#include <string>

#include "kx/com_ptr.h"
#include "kx/hresult_error.h"
#include "objbase.h"
#include "package_fonts.h"
#include "resource_functions.h"

namespace kx::maker {

BOOL GetPackageImageData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                         void* /*unused1*/, void* /*unused2*/, BYTE** buffer) {
  if (!buffer) return FALSE;
  *buffer = nullptr;
  const auto* source = static_cast<const PackagePage*>(page);
  if (!allocate || !release || !source || !source->package || !uri || !*uri) return FALSE;
  std::string bytes;
  if (!source->package->Read(XpsPages::Resolve(source->partName, uri), &bytes) || bytes.empty() ||
      bytes.size() > std::numeric_limits<ULONG>::max())
    return FALSE;
  // The rip filter's thread has COM; this program's has it for the call.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const HRESULT hr = HResultBoundary([&]() -> HRESULT {
    ComPtr<IStream> stream;
    // TRUE lets the stream free its memory when it is released.
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf());
    if (FAILED(result)) return result;
    ULONG written = 0;
    if (FAILED(result = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)))
      return result;
    return DecodeImageRecord(allocate, release, stream.Get(), buffer);
  });
  // Uninitializes only when initialization succeeded, S_FALSE included, so the calls stay
  // balanced.
  if (SUCCEEDED(com)) CoUninitialize();
  return SUCCEEDED(hr) ? TRUE : FALSE;
}

}  // namespace kx::maker
