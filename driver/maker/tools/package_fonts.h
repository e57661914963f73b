// The font resource function of the test driver: what the rip filter's GetXPSFontData does, read
// from the package with XpsPages. The converter hands back the IFixedPage it was given, which
// here stands for a PackagePage.
#pragma once

#include <string>

#include "kxmaker.h"
#include "xps_pages.h"

namespace kx::maker {

struct PackagePage {
  const XpsPages* package = nullptr;
  std::string partName;  // the fixed page, against which FontUris are resolved
};

inline IFixedPage* AsFixedPage(PackagePage* page) { return reinterpret_cast<IFixedPage*>(page); }

// The font part named by `uri` (relative to the page part, or absolute), restored when it is
// an obfuscated font (".odttf"). On failure nothing stays allocated and *buffer is null.
BOOL GetPackageFontData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                        void* unused1, void* unused2, BYTE** buffer, DWORD* size);

}  // namespace kx::maker
