/*
 * Converts UTF-16 file names to UTF-8 with each backslash turned into a slash.
 */
#include "native_path.h"

#include <algorithm>

#include "kx/utf16.h"
#include "winerror.h"

namespace kx {

std::string NativePath(std::u16string_view windowsPath) {
  std::string path = Utf16ToUtf8(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace kx
