// Built apart from the platform's headers: jxrlib brings its own GUID and Windows types.
#include "jxr_writer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <JXRGlue.h>
}
#undef min
#undef max

namespace kx::test {
namespace {

// The jxrlib pixel format for one JxrFormat, and its bytes per pixel, which Encode uses for both
// the row stride and the padding.
struct FormatInfo {
  const PKPixelFormatGUID* guid;
  std::uint32_t bytesPerPixel;
};

// kRgb24, and any enumerator value not listed, falls through to 24-bit RGB.
FormatInfo Info(JxrFormat format) {
  switch (format) {
    case JxrFormat::kGray8:
      return {&GUID_PKPixelFormat8bppGray, 1};
    case JxrFormat::kRgb48:
      return {&GUID_PKPixelFormat48bppRGB, 6};
    case JxrFormat::kBgra32:
      return {&GUID_PKPixelFormat32bppBGRA, 4};
    case JxrFormat::kRgb24:
      break;
  }
  return {&GUID_PKPixelFormat24bppRGB, 3};
}

// Writes a JPEG XR file at path and returns true only if every step through WritePixels succeeded.
// pixels is taken by value because it is padded in place.
bool Encode(const char* path, JxrFormat format, std::uint32_t width, std::uint32_t height,
            std::vector<std::uint8_t> pixels, float dpiX, float dpiY) {
  PKFactory* factory = nullptr;
  PKCodecFactory* codecs = nullptr;
  PKImageEncode* encoder = nullptr;
  WMPStream* stream = nullptr;
  bool written = false;
  const FormatInfo info = Info(format);
  CWMIStrCodecParam params;
  // Zeroing first leaves every codec parameter not set below at 0.
  std::memset(&params, 0, sizeof params);
  params.uiDefaultQPIndex = 1;  // lossless
  params.uiDefaultQPIndexAlpha = 1;
  // Gray images are coded as luma only; the other formats use full-resolution 4:4:4 chroma.
  params.cfColorFormat = format == JxrFormat::kGray8 ? Y_ONLY : YUV_444;
  params.bdBitDepth = BD_LONG;
  params.bfBitstreamFormat = FREQUENCY;
  params.olOverlap = OL_ONE;
  params.sbSubband = SB_ALL;
  // Alpha mode 2 is set only for BGRA; the other formats carry no alpha plane.
  params.uAlphaMode = format == JxrFormat::kBgra32 ? 2 : 0;
  // The && chain stops at the first failing step. written then stays false, and whatever was
  // created so far is released below.
  if (PKCreateFactory(&factory, PK_SDK_VERSION) == WMP_errSuccess &&
      PKCreateCodecFactory(&codecs, WMP_SDK_VERSION) == WMP_errSuccess &&
      codecs->CreateCodec(&IID_PKImageWmpEncode, reinterpret_cast<void**>(&encoder)) ==
          WMP_errSuccess &&
      factory->CreateStreamFromFilename(&stream, path, "wb") == WMP_errSuccess &&
      encoder->Initialize(encoder, stream, &params, sizeof params) == WMP_errSuccess &&
      encoder->SetPixelFormat(encoder, *info.guid) == WMP_errSuccess &&
      encoder->SetSize(encoder, static_cast<I32>(width), static_cast<I32>(height)) ==
          WMP_errSuccess &&
      encoder->SetResolution(encoder, dpiX, dpiY) == WMP_errSuccess) {
    // The encoder reads whole macroblock rows.
    pixels.resize(std::size_t{width} * info.bytesPerPixel * ((height + 15) / 16 * 16));
    // The stride is width × bytes per pixel with no gap between rows; two RGB24 pixels give 6.
    written = encoder->WritePixels(encoder, height, pixels.data(), width * info.bytesPerPixel) ==
              WMP_errSuccess;
  }
  // If an encoder was created, only the encoder is released. The stream is closed directly only
  // when creation stopped before an encoder existed. Each Release or Close receives the pointer's
  // address.
  if (encoder)
    encoder->Release(&encoder);
  else if (stream)
    stream->Close(&stream);
  if (codecs) codecs->Release(&codecs);
  if (factory) factory->Release(&factory);
  return written;
}

}  // namespace

// Returns an empty vector if mkstemp fails or encoding fails; the file is read only after a
// successful encode. The temporary file is removed in either case.
std::vector<std::uint8_t> WriteJxr(JxrFormat format, std::uint32_t width, std::uint32_t height,
                                   const std::vector<std::uint8_t>& pixels, float dpiX,
                                   float dpiY) {
  char path[] = "/tmp/kx-jxr-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::vector<std::uint8_t> out;
  if (Encode(path, format, width, height, pixels, dpiX, dpiY)) {
    std::ifstream file(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::remove(path);
  return out;
}

}  // namespace kx::test
