/*
 * Supplies a fixed page's fonts to the converter from the package. PackagePage carries the package
 * and the page part name, and GetUri returns that name as a BSTR. GetPackageFontData resolves a
 * font URI against that name, reads the part, restores .odttf fonts, and copies the bytes into a
 * buffer from the converter's allocator.
 */
#include "package_fonts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "font_obfuscation.h"
#include "kx/utf16.h"
#include "oleauto.h"

namespace kx::maker {
namespace {

// Case-insensitive on the part name only, compared against the lowercase extension, so
// "Font.ODTTF" counts.
bool IsObfuscatedFont(std::string_view part) {
  constexpr std::string_view kExtension = ".odttf";
  if (part.size() < kExtension.size()) return false;
  const std::string_view tail = part.substr(part.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

HRESULT PackagePage::GetUri(BSTR* uri) {
  if (!uri) return E_POINTER;
  const std::u16string name = Utf8ToUtf16(partName);
  *uri = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
  return *uri ? S_OK : E_OUTOFMEMORY;
}

BOOL GetPackageFontData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                        void* /*unused1*/, void* /*unused2*/, BYTE** buffer, DWORD* size) {
  if (!buffer || !size) return FALSE;
  *buffer = nullptr;
  *size = 0;
  const auto* source = static_cast<const PackagePage*>(page);
  // The IFixedPage is taken to be the PackagePage that FeedPage installed.
  if (!allocate || !release || !source || !source->package || !uri || !*uri) return FALSE;
  const std::string part = XpsPages::Resolve(source->partName, uri);
  std::string bytes;
  if (!source->package->Read(part, &bytes) || bytes.empty() ||
      bytes.size() > std::numeric_limits<DWORD>::max())
    return FALSE;
  if (IsObfuscatedFont(part)) {
    const auto key = xps::ObfuscationKeyOf(part);
    if (!key || bytes.size() < xps::kObfuscatedBytes) return FALSE;
    xps::ApplyObfuscation(*key, 0,
                          std::span(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                    static_cast<std::size_t>(xps::kObfuscatedBytes)));
  }
  // The converter owns the returned buffer, which comes from its own allocator.
  auto* out = static_cast<BYTE*>(allocate(static_cast<DWORD>(bytes.size())));
  if (!out) return FALSE;
  std::memcpy(out, bytes.data(), bytes.size());
  *buffer = out;
  *size = static_cast<DWORD>(bytes.size());
  return TRUE;
}

}  // namespace kx::maker
