/*
 * Loads a maker library after pointing the process's DLL search at the printer driver directory's
 * subdirectory "3".
 */
#include "maker_library.h"

#include "kx/utf16.h"
#include "winspool.h"

namespace kx {

HMODULE LoadMakerLibrary(const WCHAR* fileName) {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                 sizeof directory, &needed)) {
    std::u16string libraries(directory);
    libraries += u"\\3";
    // If the driver directory cannot be read or the joined path would not fit MAX_PATH, the search
    // path stays as it was and LoadLibraryW uses its usual search.
    if (libraries.size() < MAX_PATH) SetDllDirectoryW(libraries.c_str());
  }
  return LoadLibraryW(fileName);
}

}  // namespace kx
