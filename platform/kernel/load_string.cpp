/*
 * Looks up a string through the module's exported string-table function, found with
 * GetProcAddress, and either copies it or hands back its address.
 */
#include <algorithm>
#include <string_view>

#include "kx/string_table.h"
#include "winbase.h"
#include "winuser.h"

extern "C" int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto table = reinterpret_cast<kx::StringTableFunction>(
      hInstance ? GetProcAddress(hInstance, kx::kStringTableSymbol) : nullptr);
  if (!table) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const WCHAR* text = table(uID);
  if (!text) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  const std::u16string_view found(text);
  if (cchBufferMax == 0) {
    *reinterpret_cast<const WCHAR**>(lpBuffer) = text;
    return static_cast<int>(found.size());
  }
  // A 10-character string with cchBufferMax 4 copies 3 characters, terminates at index 3 and
  // returns 3; cchBufferMax 1 yields an empty string and 0.
  const std::size_t copied = std::min<std::size_t>(found.size(), cchBufferMax - 1);
  std::copy_n(found.data(), copied, lpBuffer);
  lpBuffer[copied] = u'\0';
  return static_cast<int>(copied);
}
