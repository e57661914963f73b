/*
 * Finds this module's directory from its own file path.
 */
#include "module_directory.h"

#include "module_state.h"
#include "winbase.h"

namespace kx {

std::u16string ModuleDirectory() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(TheModule().instance, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, so it is treated as unreadable.
  if (length == 0 || length >= MAX_PATH) return {};
  const std::u16string_view file(path, length);
  const std::size_t cut = file.find_last_of(u"\\/:");
  return cut == std::u16string_view::npos ? std::u16string()
                                          : std::u16string(file.substr(0, cut + 1));
}

}  // namespace kx
