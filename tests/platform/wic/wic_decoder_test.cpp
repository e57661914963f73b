// The imaging component's decoders on small images made by the tests: native formats,
// pixels, resolution, palettes, colour profiles, rectangles and failures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "com_apartment_test.h"
#include "image_writers.h"
#include "jxr_writer.h"
#include "kx/com_ptr.h"
#include "objbase.h"
#include "wincodec.h"

namespace kx::test {
namespace {

// Concatenates count copies of one pixel; Repeat({200, 100, 50}, 64) gives the 192 bytes of an 8 x
// 8 RGB image.
Bytes Repeat(const Bytes& pixel, std::size_t count) {
  Bytes out;
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// Copies each float's bytes in host order, 4 per value, the same order the TIFF writer stores
// samples in.
Bytes FloatBytes(std::initializer_list<float> values) {
  Bytes out(values.size() * 4);
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

class WicTest : public ComApartmentTest {
 protected:
  // The factory is created after the apartment exists, and the ASSERT stops a test whose factory
  // is missing.
  void SetUp() override {
    ComApartmentTest::SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWICImagingFactory, factory_.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }

  // Copies the bytes into a new HGLOBAL stream, rewinds it because Write leaves the position at
  // the end, and returns the factory's result unchanged. Empty input skips the write, so the
  // decoder sees an empty stream.
  HRESULT OpenDecoder(const Bytes& bytes, ComPtr<IWICBitmapDecoder>* decoder) {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()), S_OK);
    if (!bytes.empty()) {
      EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
    }
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
    return factory_->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                             decoder->ReleaseAndGetAddressOf());
  }

  // Opens frame 0. It returns a null pointer if the decoder could not be created or the frame
  // could not be fetched, and records a test failure in that case.
  ComPtr<IWICBitmapFrameDecode> OpenFrame(const Bytes& bytes) {
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    EXPECT_EQ(OpenDecoder(bytes, &decoder), S_OK);
    if (decoder) {
      EXPECT_EQ(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf()), S_OK);
    }
    return frame;
  }

  // The rectangle's rows without gaps, or empty with *hr set on failure.
  static Bytes Copy(IWICBitmapSource* source, const WICRect* rect, HRESULT* hr = nullptr) {
    UINT width = 0;
    UINT height = 0;
    source->GetSize(&width, &height);
    WICPixelFormatGUID format;
    source->GetPixelFormat(&format);
    const WICRect whole{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    if (!rect) rect = &whole;
    // The stride rounds bits up to whole bytes: 5 pixels at 1 bit need 1 byte, and 2 pixels at 24
    // bits need 6. A null rect means the whole image.
    const UINT stride = (rect->Width * BitsOf(format) + 7) / 8;
    Bytes pixels(std::size_t{stride} * rect->Height);
    const HRESULT result =
        source->CopyPixels(rect, stride, static_cast<UINT>(pixels.size()), pixels.data());
    if (hr) *hr = result;
    if (FAILED(result)) pixels.clear();
    return pixels;
  }

  // Each entry of KX_PIXEL_FORMATS expands to one comparison that returns that format's bit count.
  // A format not in the list gives 0, and so a zero stride in Copy.
  static UINT BitsOf(const WICPixelFormatGUID& format) {
#define KX_TEST_BITS(name, bits, text) \
  if (format == GUID_WICPixelFormat##name) return bits;
    KX_PIXEL_FORMATS(KX_TEST_BITS)
#undef KX_TEST_BITS
    return 0;
  }

  ComPtr<IWICImagingFactory> factory_;
};

// One decode case: a maker for the file bytes, the native format and size the frame must report,
// and the bytes a whole-frame copy must return.
struct FormatCase {
  const char* name;
  Bytes (*make)();
  GUID format;
  UINT width;
  UINT height;
  Bytes pixels;
  int tolerance;  // per byte, for the lossy formats
};

// A value from position and channel that wraps modulo 256, so each pixel of the tiled image
// differs from its neighbours.
Bytes TiledPixel(std::uint32_t x, std::uint32_t y, int channel) {
  return {static_cast<std::uint8_t>(x * 7 + y * 3 + channel * 50)};
}

// 20 x 20 RGB in 16 x 16 tiles, stored R, G, B; decoded B, G, R.
Bytes TiledRgb(bool bgr) {
  Bytes out;
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 20; ++x)
      for (int c = 0; c < 3; ++c) out.push_back(TiledPixel(x, y, bgr ? 2 - c : c)[0]);
  return out;
}

// The 3 x 3 image of PngInterlaced: bytes 0, 9, 18, ... stored R, G, B.
Bytes InterlacedExpected() {
  Bytes pixels;
  // For pixel p, c runs from 2 down to 0, so the stored R, G, B bytes (p × 3 + c) × 9 come out in
  // B, G, R order.
  for (int p = 0; p < 9; ++p)
    for (int c = 2; c >= 0; --c) pixels.push_back(static_cast<std::uint8_t>((p * 3 + c) * 9));
  return pixels;
}

// Each case is decoded by ReportsTheNativeFormatSizeAndPixels; tolerance is 0 except for the lossy
// JPEG cases.
const FormatCase kFormats[] = {
    {"PngRgb8",
     [] {
       return WritePng({.width = 2, .pixels = {3, 2, 1, 6, 5, 4}});
     },
     GUID_WICPixelFormat24bppBGR, 2, 1, Bytes{1, 2, 3, 4, 5, 6}, 0},
    {"PngRgba8",
     [] {
       // RGBA comes back as BGRA: 10, 20, 30, 40 becomes 30, 20, 10, 40.
       return WritePng({.colorType = 6, .pixels = {10, 20, 30, 40}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{30, 20, 10, 40}, 0},
    {"PngRgb16",
     [] {
       // PNG stores 16-bit samples big-endian and the decoder returns them little-endian, so each
       // byte pair swaps: 1, 2 becomes 2, 1.
       return WritePng({.bitDepth = 16, .pixels = {1, 2, 3, 4, 5, 6}});
     },
     GUID_WICPixelFormat48bppRGB, 1, 1, Bytes{2, 1, 4, 3, 6, 5}, 0},
    {"PngRgba16",
     [] {
       return WritePng({.colorType = 6, .bitDepth = 16, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}});
     },
     GUID_WICPixelFormat64bppRGBA, 1, 1, Bytes{2, 1, 4, 3, 6, 5, 8, 7}, 0},
    {"PngGray1",
     [] { return WritePng({.width = 8, .colorType = 0, .bitDepth = 1, .pixels = {0xB1}}); },
     GUID_WICPixelFormatBlackWhite, 8, 1, Bytes{0xB1}, 0},
    {"PngGray2",
     [] { return WritePng({.width = 4, .colorType = 0, .bitDepth = 2, .pixels = {0x1B}}); },
     GUID_WICPixelFormat2bppGray, 4, 1, Bytes{0x1B}, 0},
    {"PngGray4",
     [] { return WritePng({.width = 2, .colorType = 0, .bitDepth = 4, .pixels = {0x5A}}); },
     GUID_WICPixelFormat4bppGray, 2, 1, Bytes{0x5A}, 0},
    {"PngGray8",
     [] {
       return WritePng({.width = 2, .colorType = 0, .pixels = {7, 200}});
     },
     GUID_WICPixelFormat8bppGray, 2, 1, Bytes{7, 200}, 0},
    {"PngGray16",
     [] {
       // The stored big-endian value 0x1234 comes back as bytes 0x34, 0x12.
       return WritePng({.colorType = 0, .bitDepth = 16, .pixels = {0x12, 0x34}});
     },
     GUID_WICPixelFormat16bppGray, 1, 1, Bytes{0x34, 0x12}, 0},
    {"PngPalette4",
     [] {
       // Three 4-bit indices 0, 1, 2 are packed in 0x01, 0x20, with the last nibble as padding;
       // indices stay indices and are not expanded to colours.
       return WritePng({.width = 3,
                        .colorType = 3,
                        .bitDepth = 4,
                        .pixels = {0x01, 0x20},
                        .palette = {255, 0, 0, 0, 255, 0, 0, 0, 255}});
     },
     GUID_WICPixelFormat4bppIndexed, 3, 1, Bytes{0x01, 0x20}, 0},
    {"PngGrayAlpha8",
     [] {
       // Gray with alpha is widened to BGRA by copying gray into B, G and R: 9, 9, 9, 77.
       return WritePng({.colorType = 4, .pixels = {9, 77}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{9, 9, 9, 77}, 0},
    {"PngRgbWithTransparentColour",
     [] {
       // The tRNS colour is red 1, green 2, blue 3, so the first pixel gets alpha 0 and the second
       // stays opaque with alpha 255.
       return WritePng(
           {.width = 2, .pixels = {1, 2, 3, 4, 5, 6}, .transparency = {0, 1, 0, 2, 0, 3}});
     },
     GUID_WICPixelFormat32bppBGRA, 2, 1, Bytes{3, 2, 1, 0, 6, 5, 4, 255}, 0},
    {"PngGray2WithTransparentGray",
     [] {
       // 0x70 is bits 01 11 00 00, so the pixels are gray 1 and 3. Gray 1 of 3 scales to 85, and
       // gray 3 scales to 255 and matches the tRNS gray, so its alpha is 0.
       return WritePng(
           {.width = 2, .colorType = 0, .bitDepth = 2, .pixels = {0x70}, .transparency = {0, 3}});
     },
     GUID_WICPixelFormat32bppBGRA, 2, 1, Bytes{85, 85, 85, 255, 255, 255, 255, 0}, 0},
    {"PngInterlaced",
     [] {
       Bytes pixels;
       // 27 bytes of i × 9 fill a 3 x 3 RGB image, and Adam7 interlacing must still decode to
       // plain row order.
       for (int i = 0; i < 27; ++i) pixels.push_back(static_cast<std::uint8_t>(i * 9));
       return WritePng({.width = 3, .height = 3, .pixels = pixels, .interlaced = true});
     },
     GUID_WICPixelFormat24bppBGR, 3, 3, InterlacedExpected(), 0},
    {"JpegGray", [] { return WriteJpeg({.components = 1, .pixels = Bytes(64, 128)}); },
     GUID_WICPixelFormat8bppGray, 8, 8, Bytes(64, 128), 1},
    {"JpegRgb",
     [] {
       return WriteJpeg({.pixels = Repeat({200, 100, 50}, 64)});
     },
     GUID_WICPixelFormat24bppBGR, 8, 8, Repeat({50, 100, 200}, 64), 3},
    {"JpegAdobeCmykIsInverted",
     [] {
       // The expected bytes are 255 minus each written sample (255 - 10 = 245), which is how this
       // decoder reports CMYK samples from this writer.
       return WriteJpeg({.components = 4, .pixels = Repeat({10, 20, 30, 40}, 64)});
     },
     GUID_WICPixelFormat32bppCMYK, 8, 8, Repeat({245, 235, 225, 215}, 64), 2},
    {"TiffRgb8",
     [] {
       return WriteTiff({.width = 2, .pixels = {3, 2, 1, 6, 5, 4}});
     },
     GUID_WICPixelFormat24bppBGR, 2, 1, Bytes{1, 2, 3, 4, 5, 6}, 0},
    {"TiffRgb16",
     [] {
       // TIFF samples are stored in host order, so unlike PNG the 16-bit bytes come back
       // unchanged.
       return WriteTiff({.bits = 16, .pixels = {1, 2, 3, 4, 5, 6}});
     },
     GUID_WICPixelFormat48bppRGB, 1, 1, Bytes{1, 2, 3, 4, 5, 6}, 0},
    {"TiffBilevelMinIsWhite",
     [] {
       // With photometric 0 the decoder inverts the samples: bits 0xF0 come back as 0x0F.
       return WriteTiff({.width = 8, .photometric = 0, .samples = 1, .bits = 1, .pixels = {0xF0}});
     },
     GUID_WICPixelFormatBlackWhite, 8, 1, Bytes{0x0F}, 0},
    {"TiffGray16MinIsWhite",
     [] {
       // Each byte is complemented on the way out: 0x00 becomes 0xFF and 0x01 becomes 0xFE.
       return WriteTiff({.photometric = 0, .samples = 1, .bits = 16, .pixels = {0x00, 0x01}});
     },
     GUID_WICPixelFormat16bppGray, 1, 1, Bytes{0xFF, 0xFE}, 0},
    {"TiffPalette4",
     [] {
       // 48 values are 16 entries per channel, one for each 4-bit index.
       std::vector<std::uint16_t> map(48, 0);
       return WriteTiff({.width = 2,
                         .photometric = 3,
                         .samples = 1,
                         .bits = 4,
                         .pixels = {0x12},
                         .colormap = map});
     },
     GUID_WICPixelFormat4bppIndexed, 2, 1, Bytes{0x12}, 0},
    {"TiffCmyk8",
     [] {
       return WriteTiff({.photometric = 5, .samples = 4, .pixels = {1, 2, 3, 4}});
     },
     GUID_WICPixelFormat32bppCMYK, 1, 1, Bytes{1, 2, 3, 4}, 0},
    {"TiffCmykAlpha16",
     [] {
       // Five 16-bit samples make 10 bytes per pixel, returned unchanged.
       return WriteTiff({.photometric = 5,
                         .samples = 5,
                         .bits = 16,
                         .extraSample = 2,
                         .pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
     },
     GUID_WICPixelFormat80bppCMYKAlpha, 1, 1, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
    {"TiffRgbaAssociated",
     [] {
       // Going by the case names, extra-sample value 1 gives premultiplied PBGRA and value 2 gives
       // straight BGRA (next case); the samples are reordered to B, G, R, A either way.
       return WriteTiff({.samples = 4, .extraSample = 1, .pixels = {10, 20, 30, 40}});
     },
     GUID_WICPixelFormat32bppPBGRA, 1, 1, Bytes{30, 20, 10, 40}, 0},
    {"TiffRgbaUnassociated",
     [] {
       return WriteTiff({.samples = 4, .extraSample = 2, .pixels = {10, 20, 30, 40}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{30, 20, 10, 40}, 0},
    {"TiffGrayAlpha8",
     [] {
       return WriteTiff({.photometric = 1, .samples = 2, .extraSample = 2, .pixels = {9, 77}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{9, 9, 9, 77}, 0},
    {"TiffGrayFloat",
     [] {
       return WriteTiff({.photometric = 1,
                         .samples = 1,
                         .bits = 32,
                         .sampleFormat = 3,
                         .pixels = FloatBytes({0.5f})});
     },
     GUID_WICPixelFormat32bppGrayFloat, 1, 1, FloatBytes({0.5f}), 0},
    {"TiffRgbFloatWidened",
     [] {
       // Three float samples are widened to four, with 1.0 appended as alpha.
       return WriteTiff({.bits = 32, .sampleFormat = 3, .pixels = FloatBytes({0.25f, 0.5f, 2})});
     },
     GUID_WICPixelFormat128bppRGBFloat, 1, 1, FloatBytes({0.25f, 0.5f, 2, 1}), 0},
    {"TiffRgbHalf",
     [] {
       // Half-float bytes pass through unchanged.
       return WriteTiff({.bits = 16, .sampleFormat = 3, .pixels = {0, 0x38, 0, 0x3C, 0, 0}});
     },
     GUID_WICPixelFormat48bppRGBHalf, 1, 1, Bytes{0, 0x38, 0, 0x3C, 0, 0}, 0},
    {"TiffTiledRgb",
     [] {
       // 20 is not a multiple of 16, so edge tiles are partly padding, which the decoder must crop
       // away.
       return WriteTiff({.width = 20, .height = 20, .tileSize = 16, .pixels = TiledRgb(false)});
     },
     GUID_WICPixelFormat24bppBGR, 20, 20, TiledRgb(true), 0},
    {"TiffSeparatePlanesThroughRgbaReader",
     [] {
       // The planes are red {3, 6}, green {2, 5} and blue {1, 4}; the output is PBGRA with alpha
       // 255.
       return WriteTiff({.width = 2, .separatePlanes = true, .pixels = {3, 6, 2, 5, 1, 4}});
     },
     GUID_WICPixelFormat32bppPBGRA, 2, 1, Bytes{1, 2, 3, 255, 4, 5, 6, 255}, 0},
    {"JxrRgb24",
     [] {
       // JPEG XR's 24bppRGB keeps R, G, B order, unlike the BGR returned for PNG and TIFF.
       return WriteJxr(JxrFormat::kRgb24, 2, 1, {3, 2, 1, 6, 5, 4}, 96, 96);
     },
     GUID_WICPixelFormat24bppRGB, 2, 1, Bytes{3, 2, 1, 6, 5, 4}, 0},
    {"JxrGray8",
     [] {
       // A 3 x 2 gray image; the writer pads it to 16 rows, but the decoder must report only 2.
       return WriteJxr(JxrFormat::kGray8, 3, 2, {1, 2, 3, 4, 5, 6}, 96, 96);
     },
     GUID_WICPixelFormat8bppGray, 3, 2, Bytes{1, 2, 3, 4, 5, 6}, 0},
    {"JxrRgb48",
     [] {
       return WriteJxr(JxrFormat::kRgb48, 1, 1, {0, 1, 0, 2, 0, 3}, 96, 96);
     },
     GUID_WICPixelFormat48bppRGB, 1, 1, Bytes{0, 1, 0, 2, 0, 3}, 0},
    {"JxrBgra32",
     [] {
       return WriteJxr(JxrFormat::kBgra32, 1, 1, {10, 20, 30, 40}, 96, 96);
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{10, 20, 30, 40}, 0},
    {"GifIndexed",
     [] {
       // 12 palette bytes give 4 colours; marking index 1 transparent leaves the indices
       // unchanged.
       return WriteGif({.width = 3,
                        .height = 2,
                        .pixels = {0, 1, 2, 3, 2, 1},
                        .palette = Bytes(12, 7),
                        .transparent = 1});
     },
     GUID_WICPixelFormat8bppIndexed, 3, 2, Bytes{0, 1, 2, 3, 2, 1}, 0},
    {"GifInterlaced",
     [] {
       // Ten interlaced rows must come back in top-to-bottom order.
       return WriteGif({.height = 10,
                        .pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                        .palette = Bytes(48, 7),
                        .interlaced = true});
     },
     GUID_WICPixelFormat8bppIndexed, 1, 10, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    {"Bmp24BottomUp",
     [] {
       // The same top-to-bottom rows must come back whether the file stores them bottom-up
       // (positive height) or top-down (negative height, next case).
       return WriteBmp({.width = 2, .height = 2, .pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
     },
     GUID_WICPixelFormat24bppBGR, 2, 2, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
    {"Bmp24TopDown",
     [] {
       return WriteBmp({.width = 2, .height = -2, .pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
     },
     GUID_WICPixelFormat24bppBGR, 2, 2, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
    {"Bmp8Palette",
     [] {
       return WriteBmp({.width = 3,
                        .height = 2,
                        .bitCount = 8,
                        .pixels = {0, 1, 2, 2, 1, 0},
                        .palette = Bytes(9, 5)});
     },
     GUID_WICPixelFormat8bppIndexed, 3, 2, Bytes{0, 1, 2, 2, 1, 0}, 0},
    {"Bmp4Palette",
     [] {
       // A row of three 4-bit indices 1, 2, 0 packed as 0x12, 0x00.
       return WriteBmp({.width = 3, .bitCount = 4, .pixels = {0x12, 0x00}, .palette = Bytes(9, 5)});
     },
     GUID_WICPixelFormat4bppIndexed, 3, 1, Bytes{0x12, 0x00}, 0},
    {"Bmp1CoreHeader",
     [] {
       // A 12-byte core header with nine 1-bit pixels, needing 2 bytes per row.
       return WriteBmp({.width = 9,
                        .bitCount = 1,
                        .headerSize = 12,
                        .pixels = {0xA5, 0x80},
                        .palette = {0, 0, 0, 255, 255, 255}});
     },
     GUID_WICPixelFormat1bppIndexed, 9, 1, Bytes{0xA5, 0x80}, 0},
    {"Bmp16Default555",
     [] {
       // The little-endian word 0x7C00 has only the 5-bit red field full, giving B, G, R, A of 0,
       // 0, 255, 255; 0x7FFF fills all three fields and gives white.
       return WriteBmp({.width = 2, .bitCount = 16, .pixels = {0x00, 0x7C, 0xFF, 0x7F}});
     },
     GUID_WICPixelFormat32bppBGRA, 2, 1, Bytes{0, 0, 255, 255, 255, 255, 255, 255}, 0},
    {"Bmp16Masks565",
     [] {
       // The word 0x07E0 fills exactly the green mask, giving 0, 255, 0, 255.
       return WriteBmp({.width = 1,
                        .bitCount = 16,
                        .compression = 3,
                        .pixels = {0xE0, 0x07},
                        .masks = {0xF800, 0x07E0, 0x001F, 0}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{0, 255, 0, 255}, 0},
    {"Bmp32PlainIsOpaque",
     [] {
       // Without masks the fourth byte is ignored and alpha is 255.
       return WriteBmp({.bitCount = 32, .pixels = {10, 20, 30, 99}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{10, 20, 30, 255}, 0},
    {"Bmp32AlphaMask",
     [] {
       // With an alpha mask the fourth byte is kept as alpha 40.
       return WriteBmp({.bitCount = 32,
                        .headerSize = 124,
                        .compression = 3,
                        .pixels = {10, 20, 30, 40},
                        .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}});
     },
     GUID_WICPixelFormat32bppBGRA, 1, 1, Bytes{10, 20, 30, 40}, 0},
};

class WicFormatTest : public WicTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WicFormatTest, ReportsTheNativeFormatSizeAndPixels) {
  const FormatCase& c = GetParam();
  ComPtr<IWICBitmapFrameDecode> frame = OpenFrame(c.make());
  ASSERT_TRUE(frame);
  WICPixelFormatGUID format{};
  ASSERT_EQ(frame->GetPixelFormat(&format), S_OK);
  EXPECT_EQ(format, c.format);
  UINT width = 0;
  UINT height = 0;
  ASSERT_EQ(frame->GetSize(&width, &height), S_OK);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  const Bytes pixels = Copy(frame.Get(), nullptr);
  const Bytes& expected = c.pixels;
  ASSERT_EQ(pixels.size(), expected.size());
  // The bytes are promoted to int, so the difference can be negative before abs.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    ASSERT_LE(std::abs(pixels[i] - expected[i]), c.tolerance) << "byte " << i;
}

// Each instance is named after its case, e.g.
// Files/WicFormatTest.ReportsTheNativeFormatSizeAndPixels/PngRgb8.
INSTANTIATE_TEST_SUITE_P(Files, WicFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Appends a little-endian TIFF directory entry of one value.
void AppendEntry(Bytes& out, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  // The entry is the tag (2 bytes), the type (2), a count of 1 (4) and the value or offset (4), 12
  // bytes in all.
  const std::uint8_t bytes[12] = {std::uint8_t(tag),
                                  std::uint8_t(tag >> 8),
                                  std::uint8_t(type),
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,
                                  std::uint8_t(value),
                                  std::uint8_t(value >> 8),
                                  std::uint8_t(value >> 16),
                                  std::uint8_t(value >> 24)};
  out.insert(out.end(), bytes, bytes + 12);
}

// An Exif block stating resolution numerator / denominator per inch.
Bytes ExifResolution(std::uint32_t numerator, std::uint32_t denominator) {
  // A little-endian TIFF header with its first directory at offset 8 and 3 entries.
  Bytes exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
  // X and Y resolution are RATIONAL values too large to fit inline, so both point at offset 50: 10
  // header bytes + 3 × 12 entry bytes + 4 next-directory bytes.
  AppendEntry(exif, 0x011A, 5, 50);
  AppendEntry(exif, 0x011B, 5, 50);
  AppendEntry(exif, 0x0128, 3, 2);
  exif.insert(exif.end(), 4, 0);  // no next directory; the rational follows at 50
  // Numerator then denominator, each little-endian; 601 / 2 gives 300.5 dots per inch.
  for (int shift = 0; shift < 32; shift += 8) exif.push_back(std::uint8_t(numerator >> shift));
  for (int shift = 0; shift < 32; shift += 8) exif.push_back(std::uint8_t(denominator >> shift));
  return exif;
}

struct ResolutionCase {
  const char* name;
  Bytes (*make)();
  double dpiX;
  double dpiY;
};

// Each case gives the dots per inch that GetResolution must report, within 1e-3.
const ResolutionCase kResolutions[] = {
    {"PngWithoutPhysIsZero",
     [] {
       return WritePng({.pixels = {1, 2, 3}});
     },
     0, 0},
    {"PngPixelsPerMetre",
     [] {
       // 11811 pixels per metre × 0.0254 metres per inch gives 299.9994 dpi.
       return WritePng({.pixels = {1, 2, 3}, .pixelsPerMeter = 11811});
     },
     299.9994, 299.9994},
    {"JpegAspectOnlyIsZero", [] { return WriteJpeg({.components = 1}); }, 0, 0},
    {"JpegDotsPerInch",
     [] {
       return WriteJpeg({.components = 1, .densityUnit = 1, .densityX = 300, .densityY = 150});
     },
     300, 150},
    {"JpegDotsPerCentimetre",
     [] {
       // 100 per centimetre × 2.54 gives 254 dpi.
       return WriteJpeg({.components = 1, .densityUnit = 2, .densityX = 100, .densityY = 100});
     },
     254, 254},
    {"JpegExifKeepsItsFraction",
     [] { return WriteJpeg({.components = 1, .exif = ExifResolution(601, 2)}); }, 300.5, 300.5},
    {"TiffKeepsItsFraction", [] { return WriteTiff({.resolutionX = 300.5f, .resolutionY = 72}); },
     300.5, 72},
    {"TiffPerCentimetre",
     [] { return WriteTiff({.resolutionX = 100, .resolutionY = 100, .resolutionUnit = 3}); }, 254,
     254},
    {"BmpPixelsPerMetre",
     [] {
       return WriteBmp({.pixels = {1, 2, 3}, .pixelsPerMeter = 11811});
     },
     299.9994, 299.9994},
    {"GifStatesNone", [] { return WriteGif({.pixels = {0}, .palette = Bytes(6, 1)}); }, 0, 0},
};

class WicResolutionTest : public WicTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(WicResolutionTest, ReportsDotsPerInch) {
  ComPtr<IWICBitmapFrameDecode> frame = OpenFrame(GetParam().make());
  ASSERT_TRUE(frame);
  // Starting at -1 exposes a call that succeeds without writing its outputs.
  double x = -1;
  double y = -1;
  ASSERT_EQ(frame->GetResolution(&x, &y), S_OK);
  EXPECT_NEAR(x, GetParam().dpiX, 1e-3);
  EXPECT_NEAR(y, GetParam().dpiY, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Files, WicResolutionTest, ::testing::ValuesIn(kResolutions),
                         [](const auto& info) { return std::string(info.param.name); });

// make receives the profile bytes, or an empty vector to build a file without a profile.
struct ProfileCase {
  const char* name;
  Bytes (*make)(const Bytes& profile);
};

const ProfileCase kProfiles[] = {
    {"Png",
     [](const Bytes& p) {
       return WritePng({.pixels = {1, 2, 3}, .profile = p});
     }},
    {"Jpeg", [](const Bytes& p) { return WriteJpeg({.profile = p}); }},
    {"Tiff", [](const Bytes& p) { return WriteTiff({.profile = p}); }},
};

class WicProfileTest : public WicTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(WicProfileTest, HandsTheEmbeddedProfileToAColourContext) {
  // A 300-byte profile whose tail is not all zeros, so the round trip below checks real content.
  const Bytes profile = MakeIccProfile(300, "RGB ");
  ComPtr<IWICBitmapFrameDecode> frame = OpenFrame(GetParam().make(profile));
  ASSERT_TRUE(frame);
  ComPtr<IWICColorContext> context;
  ASSERT_EQ(factory_->CreateColorContext(context.ReleaseAndGetAddressOf()), S_OK);
  IWICColorContext* contexts[] = {context.Get()};
  UINT count = 0;
  ASSERT_EQ(frame->GetColorContexts(1, contexts, &count), S_OK);
  ASSERT_EQ(count, 1u);
  UINT size = 0;
  // A null buffer asks only for the size.
  ASSERT_EQ(context->GetProfileBytes(0, nullptr, &size), S_OK);
  ASSERT_EQ(size, profile.size());
  Bytes bytes(size);
  // A buffer one byte short is refused.
  EXPECT_EQ(context->GetProfileBytes(size - 1, bytes.data(), &size),
            WINCODEC_ERR_INSUFFICIENTBUFFER);
  ASSERT_EQ(context->GetProfileBytes(size, bytes.data(), &size), S_OK);
  EXPECT_EQ(bytes, profile);

  // A file without a profile must report zero colour contexts.
  ComPtr<IWICBitmapFrameDecode> plain = OpenFrame(GetParam().make({}));
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->GetColorContexts(0, nullptr, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, WicProfileTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WicTest, PaletteColoursCarryTheirTransparency) {
  // The tRNS list has a single entry, so only palette entry 0 gets alpha 128 (0x80); entry 1 stays
  // opaque.
  ComPtr<IWICBitmapFrameDecode> frame = OpenFrame(WritePng({.width = 2,
                                                            .colorType = 3,
                                                            .bitDepth = 8,
                                                            .pixels = {1, 0},
                                                            .palette = {255, 0, 0, 1, 2, 3},
                                                            .transparency = {128}}));
  ASSERT_TRUE(frame);
  ComPtr<IWICPalette> palette;
  ASSERT_EQ(factory_->CreatePalette(palette.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(frame->CopyPalette(palette.Get()), S_OK);
  UINT count = 0;
  ASSERT_EQ(palette->GetColorCount(&count), S_OK);
  ASSERT_EQ(count, 2u);
  WICColor colors[2] = {};
  UINT actual = 0;
  ASSERT_EQ(palette->GetColors(2, colors, &actual), S_OK);
  EXPECT_EQ(actual, 2u);
  EXPECT_EQ(colors[0], 0x80FF0000u);
  EXPECT_EQ(colors[1], 0xFF010203u);

  ComPtr<IWICBitmapFrameDecode> rgb = OpenFrame(WritePng({.pixels = {1, 2, 3}}));
  // A frame that is not indexed has no palette to copy.
  EXPECT_EQ(rgb->CopyPalette(palette.Get()), WINCODEC_ERR_PALETTEUNAVAILABLE);
}

TEST_F(WicTest, TiffColourMapsOfSixteenBitsKeepTheirHighBytes) {
  // Three channels of 256 entries each, stored red, then green, then blue.
  std::vector<std::uint16_t> map(3 * 256, 0);
  map[1] = 0x1234;        // red of entry 1
  map[256 + 1] = 0xFF00;  // green
  map[512 + 1] = 0x0100;  // blue
  ComPtr<IWICBitmapFrameDecode> frame =
      OpenFrame(WriteTiff({.photometric = 3, .samples = 1, .pixels = {1}, .colormap = map}));
  ASSERT_TRUE(frame);
  ComPtr<IWICPalette> palette;
  ASSERT_EQ(factory_->CreatePalette(palette.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(frame->CopyPalette(palette.Get()), S_OK);
  WICColor colors[256] = {};
  UINT actual = 0;
  ASSERT_EQ(palette->GetColors(256, colors, &actual), S_OK);
  EXPECT_EQ(actual, 256u);
  // Only the high byte of each 16-bit entry is kept: 0x1234, 0xFF00 and 0x0100 give 0x12, 0xFF and
  // 0x01 under alpha 0xFF.
  EXPECT_EQ(colors[1], 0xFF12FF01u);
}

TEST_F(WicTest, CopiesRectanglesInAnyOrderAndChecksStrideAndBuffer) {
  Bytes rgb;
  // 3 x 2 RGB pixels whose bytes count from 1 to 18.
  for (int i = 0; i < 18; ++i) rgb.push_back(static_cast<std::uint8_t>(i + 1));
  ComPtr<IWICBitmapFrameDecode> frame =
      OpenFrame(WritePng({.width = 3, .height = 2, .pixels = rgb}));
  ASSERT_TRUE(frame);
  const WICRect lower{1, 1, 2, 1};
  // Row 1 starts at byte 9, so the pixel at x 1 is bytes 13, 14, 15, returned as BGR 15, 14, 13.
  EXPECT_EQ(Copy(frame.Get(), &lower), (Bytes{15, 14, 13, 18, 17, 16}));
  const WICRect upper{0, 0, 1, 1};
  EXPECT_EQ(Copy(frame.Get(), &upper), (Bytes{3, 2, 1}));

  Bytes buffer(64);
  // Two 24-bit pixels need a stride of at least 6, so 5 is rejected.
  EXPECT_EQ(frame->CopyPixels(&lower, 5, 64, buffer.data()), E_INVALIDARG);
  const WICRect both{0, 0, 3, 2};
  // The required size is stride × (height - 1) + row bytes = 10 + 9 = 19, so 18 is too small and
  // 19 is enough.
  EXPECT_EQ(frame->CopyPixels(&both, 10, 18, buffer.data()), WINCODEC_ERR_INSUFFICIENTBUFFER);
  EXPECT_EQ(frame->CopyPixels(&both, 10, 19, buffer.data()), S_OK);
  const WICRect outside{2, 0, 2, 1};
  // x 2 plus width 2 runs past the 3-pixel width.
  EXPECT_EQ(frame->CopyPixels(&outside, 6, 64, buffer.data()), E_INVALIDARG);
  const WICRect negative{-1, 0, 1, 1};
  EXPECT_EQ(frame->CopyPixels(&negative, 3, 64, buffer.data()), E_INVALIDARG);
  EXPECT_EQ(frame->CopyPixels(&upper, 3, 3, nullptr), E_INVALIDARG);
}

TEST_F(WicTest, RectanglesOfPackedPixelsStartAtTheirFirstPixel) {
  ComPtr<IWICBitmapFrameDecode> frame =
      OpenFrame(WritePng({.width = 16, .colorType = 0, .bitDepth = 1, .pixels = {0xB1, 0x5C}}));
  ASSERT_TRUE(frame);
  const WICRect eight{3, 0, 8, 1};
  // Pixels 3 to 10 are 1, 0, 0, 0, 1, 0, 1, 0, which repack from the top bit as 0x8A.
  EXPECT_EQ(Copy(frame.Get(), &eight), Bytes{0x8A});
  const WICRect five{3, 0, 5, 1};
  // Pixels 3 to 7 are 1, 0, 0, 0, 1; the unused low bits are zero, giving 0x88.
  EXPECT_EQ(Copy(frame.Get(), &five), Bytes{0x88});
}

TEST_F(WicTest, BitmapFromSourceReadsThroughToTheFrame) {
  ComPtr<IWICBitmapFrameDecode> frame =
      OpenFrame(WritePng({.width = 2, .pixels = {3, 2, 1, 6, 5, 4}, .pixelsPerMeter = 3937}));
  ASSERT_TRUE(frame);
  ComPtr<IWICBitmap> bitmap;
  ASSERT_EQ(factory_->CreateBitmapFromSource(frame.Get(), WICBitmapCacheOnDemand,
                                             bitmap.ReleaseAndGetAddressOf()),
            S_OK);
  UINT width = 0;
  UINT height = 0;
  ASSERT_EQ(bitmap->GetSize(&width, &height), S_OK);
  EXPECT_EQ(width, 2u);
  WICPixelFormatGUID format{};
  ASSERT_EQ(bitmap->GetPixelFormat(&format), S_OK);
  EXPECT_EQ(format, GUID_WICPixelFormat24bppBGR);
  EXPECT_EQ(Copy(bitmap.Get(), nullptr), (Bytes{1, 2, 3, 4, 5, 6}));
  ComPtr<IWICBitmapSource> source;
  // The bitmap must also answer QueryInterface for IWICBitmapSource.
  EXPECT_EQ(bitmap.As(source), S_OK);
}

TEST_F(WicTest, TiffDirectoriesAreFrames) {
  ComPtr<IWICBitmapDecoder> decoder;
  // Three pages with the same pixels must show up as three frames.
  ASSERT_EQ(OpenDecoder(WriteTiff({.pixels = {1, 2, 3}, .pages = 3}), &decoder), S_OK);
  UINT count = 0;
  ASSERT_EQ(decoder->GetFrameCount(&count), S_OK);
  EXPECT_EQ(count, 3u);
  ComPtr<IWICBitmapFrameDecode> frame;
  ASSERT_EQ(decoder->GetFrame(2, frame.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Copy(frame.Get(), nullptr), (Bytes{3, 2, 1}));
  // Asking for a frame past the last one fails and clears the out pointer.
  EXPECT_EQ(decoder->GetFrame(3, frame.ReleaseAndGetAddressOf()), WINCODEC_ERR_FRAMEMISSING);
  EXPECT_FALSE(frame);

  ASSERT_EQ(OpenDecoder(WritePng({.pixels = {1, 2, 3}}), &decoder), S_OK);
  EXPECT_EQ(decoder->GetFrame(1, frame.ReleaseAndGetAddressOf()), WINCODEC_ERR_FRAMEMISSING);
}

Bytes Cut(Bytes bytes, std::size_t size) {
  // Truncates to size; a larger size pads the file with zeros instead.
  bytes.resize(size);
  return bytes;
}

// A PNG whose IHDR states width x height (with a correct CRC) and whose data is one pixel's.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
  Bytes png = WritePng({.colorType = 6, .pixels = {1, 2, 3, 4}});
  for (int i = 0; i < 4; ++i) {
    // IHDR width and height sit at bytes 16 and 20 (8 signature bytes + 4 length bytes + 4 type
    // bytes), big-endian.
    png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  // The CRC covers the 4 type bytes and 13 data bytes starting at offset 12, and it is stored
  // right after them at 29.
  const uLong crc = crc32(0, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

// A JPEG whose frame header states width x height.
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = WriteJpeg({.components = 1});
  // Finds the first baseline SOF0 marker; after it come a 2-byte length and a precision byte, so
  // height is at +5 and width at +7.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  return jpeg;
}

// A little-endian TIFF of one 8-bit gray strip whose directory states width x height.
Bytes TiffClaiming(std::uint32_t width, std::uint32_t height) {
  // A little-endian TIFF header with the first directory at offset 8, followed by its entry count.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const std::uint16_t entries = 8;
  tiff.push_back(entries);
  tiff.push_back(0);
  // Width, length, bits per sample 8, no compression, photometric 1, strip offset, rows per strip,
  // and strip byte count 16.
  AppendEntry(tiff, 256, 4, width);
  AppendEntry(tiff, 257, 4, height);
  AppendEntry(tiff, 258, 3, 8);
  AppendEntry(tiff, 259, 3, 1);
  AppendEntry(tiff, 262, 3, 1);
  // The strip starts right after the directory: 8 + 2 + 8 × 12 + 4 = 110.
  AppendEntry(tiff, 273, 4, 8 + 2 + 12 * entries + 4);
  // Rows per strip equals the height, so the whole image is claimed to be one strip.
  AppendEntry(tiff, 278, 4, height);
  AppendEntry(tiff, 279, 4, 16);
  tiff.insert(tiff.end(), 4, 0);
  // The 16 strip bytes are enough only for a 4 x 4 image; larger claims leave rows missing.
  tiff.insert(tiff.end(), 16, 0x80);
  return tiff;
}

// A one-pixel BMP whose info header states width x height.
Bytes BmpClaiming(std::int32_t width, std::int32_t height) {
  Bytes bmp = WriteBmp({.pixels = {1, 2, 3}});
  for (int i = 0; i < 4; ++i) {
    // In the info header, width and height are little-endian at offsets 18 and 22, after the
    // 14-byte file header.
    bmp[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    bmp[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  return bmp;
}

struct FailureCase {
  const char* name;
  Bytes (*make)();
  HRESULT open;  // CreateDecoderFromStream and GetFrame; S_OK when the pixels fail instead
};

// When a cut or a false claim leaves the headers readable, open expects S_OK and failure is
// expected on the pixel copy instead. For example, TiffStripMissing cuts at 110 + 3, keeping 3 of
// the 16 strip bytes, and noise pixels keep the cut PNG and JPEG files from compressing into what
// survives.
const FailureCase kFailures[] = {
    {"Empty", [] { return Bytes{}; }, WINCODEC_ERR_COMPONENTNOTFOUND},
    {"UnknownSignature", [] { return Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E'}; },
     WINCODEC_ERR_COMPONENTNOTFOUND},
    {"PngCutInItsHeader",
     [] {
       // 20 bytes end inside the IHDR chunk.
       return Cut(WritePng({.pixels = {1, 2, 3}}), 20);
     },
     WINCODEC_ERR_BADIMAGE},
    {"PngCutInItsData",
     [] { return Cut(WritePng({.width = 64, .height = 64, .pixels = Noise(64 * 64 * 3)}), 6000); },
     S_OK},
    {"PngOfAbsurdSize", [] { return PngClaiming(1000000, 1000000); },
     WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    {"PngWiderThanLibpngAllows", [] { return PngClaiming(0x7FFFFFFF, 1); }, WINCODEC_ERR_BADIMAGE},
    {"JpegCutInItsData",
     [] { return Cut(WriteJpeg({.width = 64, .height = 64, .pixels = Noise(64 * 64 * 3)}), 3000); },
     S_OK},
    {"JpegGarbage", [] { return Bytes{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}; },
     WINCODEC_ERR_BADIMAGE},
    {"JpegOfAbsurdSize", [] { return JpegClaiming(65000, 65000); },
     WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    {"TiffWithoutDirectory", [] { return Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}; },
     WINCODEC_ERR_BADIMAGE},
    {"TiffOfAbsurdSize", [] { return TiffClaiming(100000, 100000); },
     WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    {"JxrCutInItsData",
     [] { return Cut(WriteJxr(JxrFormat::kRgb24, 64, 64, Noise(64 * 64 * 3), 96, 96), 2000); },
     WINCODEC_ERR_BADIMAGE},
    {"TiffStripMissing", [] { return Cut(TiffClaiming(4, 4), 8 + 2 + 12 * 8 + 4 + 3); }, S_OK},
    {"GifWithoutImage",
     [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}; },
     WINCODEC_ERR_BADIMAGE},
    {"GifCutInItsData",
     [] {
       // 4096 noise indices over a 256-colour palette (768 bytes), cut to 1500 bytes.
       return Cut(
           WriteGif({.width = 64, .height = 64, .pixels = Noise(64 * 64), .palette = Noise(768)}),
           1500);
     },
     S_OK},
    {"BmpCutInItsRows",
     [] { return Cut(WriteBmp({.width = 16, .height = 16, .pixels = Noise(16 * 16 * 3)}), 200); },
     S_OK},
    {"BmpRunLength",
     [] {
       // Compression 1 is run-length 8-bit, which the decoder reports as an unsupported pixel
       // format.
       return WriteBmp({.bitCount = 8, .compression = 1, .pixels = {0}, .palette = Bytes(3, 0)});
     },
     WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT},
    {"BmpOfAbsurdSize", [] { return BmpClaiming(100000, 100000); },
     WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    {"BmpHeaderCut",
     [] {
       // 30 bytes end inside the info header.
       return Cut(WriteBmp({.pixels = {1, 2, 3}}), 30);
     },
     WINCODEC_ERR_BADIMAGE},
};

class WicFailureTest : public WicTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WicFailureTest, FailsWithoutCrashing) {
  ComPtr<IWICBitmapDecoder> decoder;
  HRESULT hr = OpenDecoder(GetParam().make(), &decoder);
  ComPtr<IWICBitmapFrameDecode> frame;
  // GetFrame is reached only when the decoder opened, so hr holds the first failure from either
  // step.
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.ReleaseAndGetAddressOf());
  EXPECT_EQ(hr, GetParam().open);
  if (FAILED(hr)) {
    EXPECT_FALSE(frame);
    return;
  }
  // Every row is read; the failure comes back on every later copy too.
  Copy(frame.Get(), nullptr, &hr);
  EXPECT_TRUE(FAILED(hr));
  UINT width = 0;
  UINT height = 0;
  frame->GetSize(&width, &height);
  // The last row alone must also fail, so the failure is not limited to the first copy.
  const WICRect last{0, static_cast<INT>(height) - 1, static_cast<INT>(width), 1};
  Copy(frame.Get(), &last, &hr);
  EXPECT_TRUE(FAILED(hr));
}

INSTANTIATE_TEST_SUITE_P(Files, WicFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged files decode to a failure or to some pixels, never to a crash or a hang.
TEST_F(WicTest, DamagedFilesNeverCrash) {
  // 1024 noise bytes: enough for 16 x 16 RGBA, and their first 256 bytes serve as 8-bit indices.
  const Bytes pixels = Noise(16 * 16 * 4);
  const Bytes files[] = {
      WritePng({.width = 16, .height = 16, .colorType = 6, .pixels = pixels}),
      WritePng({.width = 16, .height = 16, .pixels = pixels, .interlaced = true}),
      WriteJpeg({.width = 16, .height = 16, .pixels = pixels}),
      WriteJpeg({.width = 16, .height = 16, .components = 4, .pixels = pixels}),
      WriteTiff({.width = 16, .height = 16, .pixels = pixels}),
      WriteTiff({.width = 16, .height = 16, .tileSize = 16, .pixels = pixels}),
      WriteJxr(JxrFormat::kRgb24, 16, 16, pixels, 96, 96),
      WriteGif({.width = 16,
                .height = 16,
                .pixels = Bytes(pixels.begin(), pixels.begin() + 256),
                .palette = Bytes(768, 9)}),
      WriteBmp({.width = 16,
                .height = 16,
                .bitCount = 8,
                .pixels = Bytes(pixels.begin(), pixels.begin() + 256),
                .palette = Bytes(768, 9)}),
  };
  // A fixed seed makes every run damage the same bytes, so any failure can be reproduced.
  std::uint32_t state = 7;
  for (const Bytes& file : files) {
    for (int round = 0; round < 150; ++round) {
      Bytes damaged = file;
      // Rounds change 1, 2 or 3 bytes in turn.
      for (int flip = 0; flip < 1 + round % 3; ++flip) {
        state = state * 1103515245 + 12345;
        // The position comes from bits 8 and up of the state, and the new byte value from its top
        // byte.
        damaged[(state >> 8) % damaged.size()] = static_cast<std::uint8_t>(state >> 24);
      }
      ComPtr<IWICBitmapDecoder> decoder;
      ComPtr<IWICBitmapFrameDecode> frame;
      if (FAILED(OpenDecoder(damaged, &decoder)) ||
          FAILED(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf())))
        continue;
      UINT width = 0;
      UINT height = 0;
      ASSERT_EQ(frame->GetSize(&width, &height), S_OK);
      // Copies only when the frame is at most 1 << 20 pixels, so a damaged header claiming a huge
      // size does not make Copy allocate a huge buffer.
      if (std::uint64_t{width} * height <= 1 << 20) Copy(frame.Get(), nullptr);
    }
  }
}

}  // namespace
}  // namespace kx::test
