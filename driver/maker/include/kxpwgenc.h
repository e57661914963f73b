// The encoder library named by "EncDllName64" ("KXPWGENC.DLL", kxpwgenc.so), as the
// printer-control library binds it: PWG Raster through libcups, its bytes handed to a write
// function as they are produced. One encoder per job; pages one after the other.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Takes `count` bytes of the stream; returns 0 when they could not be written.
using KxEncoderWrite = int (*)(void* context, const uint8_t* bytes, size_t count);

// One page's header values (PWG Raster fields in parentheses).
struct KxEncoderPage {
  int32_t mediaWidth;   // microns (PageSize, PageSizeName)
  int32_t mediaHeight;  // microns
  int32_t resolutionX;  // dpi (HWResolution)
  int32_t resolutionY;
  uint32_t width;         // pixels (Width); 0 = from the media size and resolution
  uint32_t height;        // rows (Height); 0 = likewise
  int32_t channels;       // 1 sgray_8, 3 srgb_8, 4 cmyk_8 (ColorSpace, NumColors)
  int32_t duplex;         // 0 one-sided, 1 long edge, 2 short edge (Duplex, Tumble)
  int32_t copies;         // NumCopies
  int32_t orientation;    // 0 portrait, 1 landscape, 2 reverse portrait, 3 reverse landscape
  int32_t printQuality;   // 0 default, 3 draft, 4 normal, 5 high (PrintQuality)
  int32_t mediaPosition;  // MediaPosition
};

// The raster geometry the encoder chose for the page.
struct KxEncoderGeometry {
  uint32_t width;
  uint32_t height;
  uint32_t bytesPerLine;
};

void* KxEncoderOpen(KxEncoderWrite write, void* context);
int KxEncoderStartPage(void* encoder, const KxEncoderPage* page, KxEncoderGeometry* geometry);
// Whole rows of the started page, packed, top to bottom.
int KxEncoderWriteRows(void* encoder, const uint8_t* rows, uint32_t count);
// Ends the page; fails when it is not complete.
int KxEncoderEndPage(void* encoder);
// Ends the stream (a job without pages still gets the stream's signature); frees the encoder.
int KxEncoderClose(void* encoder);

using KxEncoderOpenFn = decltype(&KxEncoderOpen);
using KxEncoderStartPageFn = decltype(&KxEncoderStartPage);
using KxEncoderWriteRowsFn = decltype(&KxEncoderWriteRows);
using KxEncoderEndPageFn = decltype(&KxEncoderEndPage);
using KxEncoderCloseFn = decltype(&KxEncoderClose);

}  // extern "C"
