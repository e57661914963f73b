// Between the maker's two libraries (not seen by the rip filter): the converter context that
// GetConvCntFromSPDLCnt hands out is a KxConverterContext of the printer-control library. The
// converter keeps its own page state elsewhere (keyed by the context) and reaches the job only
// through the page sink below: it asks for a page of the set-up it was given, writes the rows of
// that page top to bottom, then ends it. Plain C types only: the two libraries are built
// separately and one of them is loaded and unloaded for every page.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// What the converter knows of a page when it is about to render it (from XpsSetPageDevice and
// the page's own markup).
struct KxPageRequest {
  int32_t mediaWidth;    // microns, as the page set-up says
  int32_t mediaHeight;   // microns
  int32_t resolutionX;   // dots per inch
  int32_t resolutionY;   // dots per inch
  int32_t planesCode;    // 1 gray, 3 RGB, 4 CMYK
  int32_t bitsPerPixel;  // the "OutputBitsPixel" setting (bits per colour sample)
  int32_t rotation;      // degrees, clockwise, by which the page was turned onto the media
};

// The raster the printer-control library opened for the page: the converter renders exactly
// this many rows of this many pixels, each row bytesPerLine bytes of 8-bit samples.
struct KxRasterFormat {
  uint32_t width;         // pixels
  uint32_t height;        // rows
  uint32_t channels;      // 1 sGray (0 black), 3 sRGB, 4 CMYK (0 no ink)
  uint32_t bytesPerLine;  // width × channels
};

struct KxConverterContext;

struct KxPageSink {
  // Starts a page; fills *format. Returns 0 when the page cannot be written.
  int (*beginPage)(KxConverterContext* context, const KxPageRequest* request,
                   KxRasterFormat* format);
  // Rows of the open page, in order, `count` rows of format.bytesPerLine bytes each, packed.
  // Returns 0 when the printer data could not be written (the page fails).
  int (*writeRows)(KxConverterContext* context, const uint8_t* rows, uint32_t count);
  // Ends the open page once all its rows are written. Returns 0 on failure.
  int (*endPage)(KxConverterContext* context);
  // Nonzero when the job is to stop (the rip filter's cancel callback said so).
  int (*cancelled)(KxConverterContext* context);
};

inline constexpr uint32_t kKxConverterContextMagic = 0x4B584343;  // "KXCC"

struct KxConverterContext {
  uint32_t magic;  // kKxConverterContextMagic
  uint32_t size;   // sizeof(KxConverterContext)
  const KxPageSink* sink;
  // What the converter keeps for the whole job (its fonts and colour profiles): set by the
  // converter on the job's first page, handed to releaseJobState when the conversion closes.
  // Both null until then. The converter stays loaded once loaded, so the function stays valid.
  void* jobState;
  void (*releaseJobState)(void* jobState);
};

}  // extern "C"
