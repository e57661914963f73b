// The entry points of the maker's two libraries, as the rip filter calls them: the printer-control
// library "KXPRNCTL.DLL" (job, DEVMODE, output framing) and the converter library "KXXPSCNV.DLL"
// (page markup events in, raster out). Both are found in the driver directory's subdirectory "3"
// and bound by name; each name below is exported unmangled. What the values mean is documented in
// driver/README.md.
#pragma once

#include "windef.h"

struct IFixedPage;
struct DEVMODEW;

extern "C" {

// Printer data goes back to the caller framed as records: an 8-byte header (byte 0 the record
// type, bytes 4..7 the payload length, little-endian) and the payload. Type 0 is printer data,
// type 1 a file path (UTF-16, zero-terminated). Returns the HRESULT of the caller's last write.
using KxWriteCallback = HRESULT (*)(const BYTE* buffer, DWORD count, void* context);
// Asked now and then whether to stop; stores FALSE in *cancelled to go on. Returns 1.
using KxCancelCallback = INT (*)(BOOL* cancelled);

// The job description the rip filter hands to PrnCtrlOpen: 1548 bytes, little-endian.
inline constexpr DWORD kKxJobDescriptionSize = 1548;
inline constexpr DWORD kKxJobDescriptionPrinterName = 4;     // 256 UTF-16 units
inline constexpr DWORD kKxJobDescriptionDocumentName = 516;  // 256 UTF-16 units
inline constexpr DWORD kKxJobDescriptionJobId = 1028;        // uint32

// KXPRNCTL.DLL
using PrnCtrlOpenFn = void* (*)(const char* mode, DWORD flags, const WCHAR* encoderPath,
                                KxWriteCallback write, void* context, const BYTE* jobDescription,
                                KxCancelCallback cancel);
using DevModeSetFn = void (*)(const DEVMODEW* devmode, DWORD size, void* job);
using PrnCtrlXPS2SPDLOpenFn = void* (*)(KxCancelCallback cancel, void* job);
using GetConvCntFromSPDLCntFn = void* (*)(void* conversion);
using PrnCtrlXPS2SPDLCloseFn = void (*)(void* conversion);
using PrnCtrlCloseFn = void (*)(void* job);

// The resource functions the rip filter exports; the converter calls them while it converts.
// allocate/release are the converter's own; on success the converter owns *buffer.
using KxAllocate = void* (*)(DWORD size);
using KxRelease = void (*)(void* buffer);
using GetXPSFontDataFn = BOOL (*)(KxAllocate allocate, KxRelease release, IFixedPage* page,
                                  const char* uri, void* unused1, void* unused2, BYTE** buffer,
                                  DWORD* size);
using GetXPSICCDataFn = GetXPSFontDataFn;
using GetXPSImageDataFn = BOOL (*)(KxAllocate allocate, KxRelease release, IFixedPage* page,
                                   const char* uri, void* unused1, void* unused2, BYTE** buffer);

// KXXPSCNV.DLL. Each returns 0 on failure. Names and values are 8-bit text (Latin-1), except the
// value of "UnicodeString", which is zero-terminated UTF-16.
using XPSStartElemFn = INT (*)(const char* name, void* context);
using XPSReadAttFn = INT (*)(const char* name, const void* value, void* context);
using XPSEndElemFn = INT (*)(const char* name, void* context);
using XPSEndCurElemFn = INT (*)(void* context);
using XpsSetConvResAPIFn = void (*)(void* context, IFixedPage* page, GetXPSFontDataFn font,
                                    GetXPSICCDataFn icc, GetXPSImageDataFn image, void* unused1,
                                    void* unused2);
// The page device: the rip filter passes, in order, (context, 1, 1, width, height, 0, 0, width,
// height, resolution x, resolution y, rotation code, 0, 4, 100, height, height, planes code,
// output planes, bits per pixel); lengths in microns, resolutions in dots per inch, rotation code
// 2 none, 3 a quarter turn (90), 4 a half turn, 5 three quarters (270); planes code 1 gray,
// 3 RGB, 4 CMYK.
using XpsSetPageDeviceFn = void (*)(void* context, BYTE pageSetUp, INT copies, INT mediaWidth,
                                    INT mediaHeight, INT originX, INT originY, INT areaWidth,
                                    INT areaHeight, INT resolutionX, INT resolutionY,
                                    INT rotationCode, INT reserved1, INT reserved2, INT scale,
                                    INT areaHeight2, INT areaHeight3, INT planesCode,
                                    INT outputPlanes, INT bitsPerPixel);

}  // extern "C"
