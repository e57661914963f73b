// The resource functions kxrip exports for the converter library: each reads a part of the
// current page, into a buffer from the converter's own allocate function. They return 1 on
// success; on failure 0 with a null buffer (and a zero count), having released what they
// allocated.
#pragma once

#include "kxmaker.h"
#include "objidl.h"

extern "C" {
// A font part's bytes as stored.
BOOL GetXPSFontData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                    void* unused1, void* unused2, BYTE** buffer, DWORD* size);
// A colour profile part's bytes as stored.
BOOL GetXPSICCData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                   void* unused1, void* unused2, BYTE** buffer, DWORD* size);
// A decoded image as an ImageRecord (image_record.h); the size follows from its header.
BOOL GetXPSImageData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                     void* unused1, void* unused2, BYTE** buffer);
}

namespace kx {
// The image in `stream` (read from its start, retried while it may still be arriving) as an
// ImageRecord in a buffer from `allocate`; on failure nothing stays allocated.
HRESULT DecodeImageRecord(KxAllocate allocate, KxRelease release, IStream* stream, BYTE** buffer);
}  // namespace kx
