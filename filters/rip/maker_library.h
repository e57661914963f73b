// LoadMakerLibrary: loads one of the maker's libraries from the printer driver directory's
// subdirectory "3" (the DLL directory is set there and stays set), and BindEntry binds an entry
// point by name.
#pragma once

#include "winbase.h"
#include "windef.h"

namespace kx {

// Null when the library cannot be loaded.
HMODULE LoadMakerLibrary(const WCHAR* fileName);

template <class Function>
Function BindEntry(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(GetProcAddress(module, name)) : nullptr;
}

}  // namespace kx
