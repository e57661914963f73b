// The image resource function of the test driver: the image part named by `uri` (relative to
// the page part, or absolute), read from the package with XpsPages and decoded into an image
// record by the rip filter's own decoder, as GetXPSImageData does.
#pragma once

#include "kxmaker.h"

namespace kx::maker {

BOOL GetPackageImageData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                         void* unused1, void* unused2, BYTE** buffer);

}  // namespace kx::maker
