// kxpwgenc.so: PWG Raster through libcups' stream writer. libcups hands every finished piece of
// the stream to WriteOut, which passes it on to the printer-control library's write function,
// after patching the page header's PrintQuality (the PWG writer leaves it zero).
#include <cups/raster.h>

#include <sys/types.h>
#include <cstring>
#include <new>

#include "kxpwgenc.h"
#include "new_encoder.h"
#include "pwg_page_header.h"

namespace {

// One per stream from KxEncoderOpen. pageOpen is set from StartPage to EndPage, and failed stays
// set once any write is refused.
struct Encoder {
  KxEncoderWrite write = nullptr;
  void* context = nullptr;
  cups_raster_t* raster = nullptr;
  bool failed = false;
  bool pageOpen = false;
  uint32_t rowsLeft = 0;
  uint32_t bytesPerLine = 0;
  // Set while the header is being written: the next 1796-byte write is that header.
  bool headerNext = false;
  unsigned printQuality = 0;
};

// libcups' write callback for the stream.
ssize_t WriteOut(void* context, unsigned char* buffer, size_t length) {
  auto* encoder = static_cast<Encoder*>(context);
  // The length test as well as the flag keeps pixel writes unpatched. The quality goes in
  // big-endian: 4 becomes 00 00 00 04.
  if (encoder->headerNext && length == kx::maker::kPwgHeaderSize) {
    encoder->headerNext = false;
    const unsigned q = encoder->printQuality;
    unsigned char* field = buffer + kx::maker::kPwgPrintQualityOffset;
    field[0] = static_cast<unsigned char>(q >> 24);
    field[1] = static_cast<unsigned char>(q >> 16);
    field[2] = static_cast<unsigned char>(q >> 8);
    field[3] = static_cast<unsigned char>(q);
  }
  // After one refusal every later write fails too, so libcups stops and the error sticks.
  if (encoder->failed || !encoder->write(encoder->context, buffer, length)) {
    encoder->failed = true;
    return -1;
  }
  return static_cast<ssize_t>(length);
}

// The stream is opened by the first page, or by Close when no page came.
bool EnsureStream(Encoder* encoder) {
  if (!encoder->raster)
    encoder->raster = cupsRasterOpenIO(WriteOut, encoder, CUPS_RASTER_WRITE_PWG);
  return encoder->raster && !encoder->failed;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* KxEncoderOpen(KxEncoderWrite write, void* context) {
  return kx::maker::NewEncoder<Encoder>(write, context);
}

__attribute__((visibility("default"))) int KxEncoderStartPage(void* handle,
                                                              const KxEncoderPage* page,
                                                              KxEncoderGeometry* geometry) {
  auto* encoder = static_cast<Encoder*>(handle);
  // A second StartPage before EndPage is refused.
  if (!encoder || !page || !geometry || encoder->pageOpen || !EnsureStream(encoder)) return 0;
  cups_page_header2_t header;
  if (!kx::maker::FillPwgHeader(*page, &header)) return 0;
  encoder->printQuality = header.cupsInteger[CUPS_RASTER_PWG_PrintQuality];
  // The flag is set only around the header write, so no later 1796-byte pixel write can be
  // patched.
  encoder->headerNext = true;
  // failed is checked as well, since WriteOut may have refused the header while libcups still
  // reported success.
  const bool written = cupsRasterWriteHeader2(encoder->raster, &header) && !encoder->failed;
  encoder->headerNext = false;
  if (!written) return 0;
  encoder->pageOpen = true;
  encoder->rowsLeft = header.cupsHeight;
  encoder->bytesPerLine = header.cupsBytesPerLine;
  *geometry = {header.cupsWidth, header.cupsHeight, header.cupsBytesPerLine};
  return 1;
}

__attribute__((visibility("default"))) int KxEncoderWriteRows(void* handle, const uint8_t* rows,
                                                              uint32_t count) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder || !encoder->pageOpen || !rows || count > encoder->rowsLeft) return 0;
  // libcups takes a non-const buffer but only reads it.
  auto* bytes = const_cast<unsigned char*>(rows);
  for (uint32_t row = 0; row < count; ++row) {
    // A row counts only when libcups takes all its bytes and no write has been refused.
    if (cupsRasterWritePixels(encoder->raster, bytes + size_t{row} * encoder->bytesPerLine,
                              encoder->bytesPerLine) != encoder->bytesPerLine ||
        encoder->failed)
      return 0;
  }
  // Taken off only after the whole batch, and the count test above refuses rows beyond the page's
  // height.
  encoder->rowsLeft -= count;
  return 1;
}

__attribute__((visibility("default"))) int KxEncoderEndPage(void* handle) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder || !encoder->pageOpen) return 0;
  // The page is closed even when rows are missing, so a next page can start. The result tells
  // whether every row came.
  encoder->pageOpen = false;
  return encoder->rowsLeft == 0 && !encoder->failed;
}

__attribute__((visibility("default"))) int KxEncoderClose(void* handle) {
  auto* encoder = static_cast<Encoder*>(handle);
  if (!encoder) return 0;
  // A page left open makes the stream incomplete. With no page written, EnsureStream still opens
  // the stream.
  const bool complete = !encoder->pageOpen && EnsureStream(encoder);
  if (encoder->raster) cupsRasterClose(encoder->raster);
  const bool ok = complete && !encoder->failed;
  delete encoder;
  return ok;
}

}  // extern "C"
