// The GDI+ image face: loading every format the decoding layer reads, sizes and resolutions,
// the PNG encoder's record, and saving as PNG, read back with libpng.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gdiplus.h"
#include "image_writers.h"
#include "kx/com_ptr.h"
#include "kx/utf16.h"
#include "objbase.h"
#include "temp_directory.h"
#include "windows.h"

namespace kx::test {
namespace {

namespace fs = std::filesystem;
using namespace Gdiplus;

// Pixels read back from a saved PNG, always expanded to four bytes per pixel. hasAlpha records
// whether the file itself has alpha, and dpi holds its horizontal pHYs resolution or 0.
struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes pixels;  // 8-bit R, G, B, A
  bool hasAlpha = false;
  double dpi = 0;
};

// Reads a PNG file with libpng's simplified reader, as RGBA.
Rgba ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgba out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // The format is read before being overridden with RGBA, so hasAlpha reflects the file rather
  // than the requested output.
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  // PNG_IMAGE_SIZE uses the format just set, giving width * height * 4 bytes.
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return Rgba{};
  // The resolution, read the long way: the simplified reader does not give it.
  FILE* file = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, which skips the resolution read; the structures
  // are freed either way.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // Only metres are converted: x pixels per metre times 0.0254 metres per inch. For example,
    // 11811 gives 299.9994.
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER)
      out.dpi = x * 0.0254;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

// Keeps the first size bytes, to make a truncated file.
Bytes Head(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class GdiplusImageTest : public ::testing::Test {
 protected:
  // Writes the bytes into the fixture directory and returns the path as UTF-16 for the API calls.
  std::u16string Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Name(name);
  }
  std::u16string Name(const std::string& name) const {
    return kx::Utf8ToUtf16((dir_ / name).string());
  }

  TempDirectory temp_;
  const fs::path& dir_ = temp_.Path();
};

// One input file. make builds it; width and height are the size it should report; rgba holds the
// pixels the saved PNG should contain; tolerance is the difference allowed per byte for lossy or
// rounded formats.
struct ConversionCase {
  const char* name;
  Bytes (*make)();
  std::uint32_t width, height;
  Bytes rgba;
  int tolerance;
  bool alpha;  // the saved PNG keeps an alpha channel
};

const ConversionCase kConversions[] = {
    {"PngRgb",
     [] {
       return WritePng({.width = 2, .pixels = {10, 20, 30, 40, 50, 60}});
     },
     2, 1, Bytes{10, 20, 30, 255, 40, 50, 60, 255}, 0, false},
    {"PngPaletteWithAlpha",
     [] {
       // Colour type 3 uses a palette. Index bytes 1, 0 pick entry 1 (1, 2, 3), then entry 0
       // (red). Transparency gives entry 0 an alpha of 128, while entry 1 stays opaque.
       return WritePng({.width = 2,
                        .colorType = 3,
                        .pixels = {1, 0},
                        .palette = {255, 0, 0, 1, 2, 3},
                        .transparency = {128}});
     },
     2, 1, Bytes{1, 2, 3, 255, 255, 0, 0, 128}, 0, true},
    {"PngSixteenBitGray",
     [] {
       // The 16-bit sample 0xABCD is kept by its high byte 0xAB, repeated for R, G and B.
       return WritePng({.colorType = 0, .bitDepth = 16, .pixels = {0xAB, 0xCD}});
     },
     1, 1, Bytes{0xAB, 0xAB, 0xAB, 255}, 0, false},
    {"JpegColour",
     [] {
       // JPEG is lossy, so this case and the CMYK one allow a difference of 4 per byte.
       Bytes pixels;
       for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {200, 100, 50});
       return WriteJpeg({.pixels = pixels});
     },
     8, 8,
     [] {
       Bytes rgba;
       for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {200, 100, 50, 255});
       return rgba;
     }(),
     4, false},
    {"JpegCmykBecomesRgb",
     [] {
       Bytes pixels;
       // Stored Adobe-inverted: no cyan, full magenta and yellow, no black.
       for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
       // Magenta plus yellow without cyan or black converts to red, 255, 0, 0.
       return WriteJpeg({.components = 4, .pixels = pixels});
     },
     8, 8,
     [] {
       Bytes rgba;
       for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {255, 0, 0, 255});
       return rgba;
     }(),
     4, false},
    {"TiffRgbWithAlpha",
     [] {
       // Extra sample 2 marks unassociated alpha, which passes through unchanged.
       return WriteTiff({.samples = 4, .extraSample = 2, .pixels = {10, 20, 30, 40}});
     },
     1, 1, Bytes{10, 20, 30, 40}, 0, true},
    {"TiffPremultipliedAlphaIsUndone",
     [] {
       // Premultiplied values are divided by alpha: 50 * 255 / 100 = 127.5 and 25 * 255 / 100 =
       // 63.75. The expected 127 and 63 allow 1 for rounding.
       return WriteTiff({.samples = 4, .extraSample = 1, .pixels = {50, 25, 0, 100}});
     },
     1, 1, Bytes{127, 63, 0, 100}, 1, true},
    {"GifTransparentIndex",
     [] {
       // Index 1 is transparent, so the second pixel keeps its blue colour but has alpha 0.
       return WriteGif(
           {.width = 2, .pixels = {0, 1}, .palette = {255, 0, 0, 0, 0, 255}, .transparent = 1});
     },
     2, 1, Bytes{255, 0, 0, 255, 0, 0, 255, 0}, 0, true},
    {"BmpBottomUp",
     [] {
       // Pixels are given top to bottom in B, G, R order. The writer stores them bottom-up and the
       // loader flips them back, so row 0 reads as R 3, G 2, B 1.
       return WriteBmp({.width = 1, .height = 2, .pixels = {1, 2, 3, 4, 5, 6}});
     },
     1, 2, Bytes{3, 2, 1, 255, 6, 5, 4, 255}, 0, false},
    {"BmpPalette",
     [] {
       // At 4 bits per pixel, 0x10 holds index 1 for the first pixel and index 0 for the second.
       // Palette entries are B, G, R, so entry 1 (10, 20, 30) reads as R 30, G 20, B 10.
       return WriteBmp(
           {.width = 2, .bitCount = 4, .pixels = {0x10}, .palette = {0, 0, 0, 10, 20, 30}});
     },
     2, 1, Bytes{30, 20, 10, 255, 0, 0, 0, 255}, 0, false},
};

class GdiplusConversionTest : public GdiplusImageTest,
                              public ::testing::WithParamInterface<ConversionCase> {};

// Loads the file and checks the reported size. It then saves the image as PNG and reads it back
// through libpng, comparing each byte within the tolerance of the case.
TEST_P(GdiplusConversionTest, LoadsAndSavesAsPng) {
  const ConversionCase& c = GetParam();
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(Write("in", c.make()).c_str(), &image), Ok);
  UINT width = 0;
  UINT height = 0;
  EXPECT_EQ(GdipGetImageWidth(image, &width), Ok);
  EXPECT_EQ(GdipGetImageHeight(image, &height), Ok);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  // Saving twice decodes twice: both files are whole.
  for (const char* out : {"out1.png", "out2.png"}) {
    ASSERT_EQ(GdipSaveImageToFile(image, Name(out).c_str(), &CLSID_PngEncoder, nullptr), Ok);
    const Rgba saved = ReadPng(dir_ / out);
    EXPECT_EQ(saved.width, c.width);
    EXPECT_EQ(saved.height, c.height);
    EXPECT_EQ(saved.hasAlpha, c.alpha);
    ASSERT_EQ(saved.pixels.size(), c.rgba.size());
    for (std::size_t i = 0; i < c.rgba.size(); ++i)
      EXPECT_NEAR(saved.pixels[i], c.rgba[i], c.tolerance) << out << " byte " << i;
  }
  EXPECT_EQ(GdipDisposeImage(image), Ok);
}

// The name field of each case becomes the name of its test.
INSTANTIATE_TEST_SUITE_P(Files, GdiplusConversionTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiplusImageTest, ResolutionIsReportedAndKeptByTheSavedPng) {
  struct Case {
    Bytes file;
    float dpi;     // as reported
    double saved;  // pHYs of the saved PNG, 0 for none
  } cases[] = {
      {WritePng({.pixels = {1, 2, 3}, .pixelsPerMeter = 11811}), 299.9994f, 299.9994},
      {WriteJpeg({.components = 1, .densityUnit = 1, .densityX = 150, .densityY = 150}), 150,
       150.0114},
      {WriteBmp({.pixels = {1, 2, 3}, .pixelsPerMeter = 3780}), 96.012f, 96.012},
      {WriteGif({.pixels = {0}, .palette = Bytes(6, 1)}), 96, 0},  // none stated: the screen's
  };
  for (const Case& c : cases) {
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(Write("in", c.file).c_str(), &image), Ok);
    REAL x = 0;
    REAL y = 0;
    EXPECT_EQ(GdipGetImageHorizontalResolution(image, &x), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(image, &y), Ok);
    // Resolutions are floats, so they are compared within a tolerance.
    EXPECT_NEAR(x, c.dpi, 1e-3);
    EXPECT_NEAR(y, c.dpi, 1e-3);
    ASSERT_EQ(GdipSaveImageToFile(image, Name("out.png").c_str(), &CLSID_PngEncoder, nullptr), Ok);
    // ReadPng gives 0 when the saved PNG states no resolution in metres, as expected for the GIF.
    EXPECT_NEAR(ReadPng(dir_ / "out.png").dpi, c.saved, 1e-3);
    GdipDisposeImage(image);
  }
}

TEST_F(GdiplusImageTest, BitmapFromStreamReadsTheRestOfTheStream) {
  const Bytes png = WritePng({.width = 3, .height = 2, .pixels = Bytes(18, 9)});
  ComPtr<IStream> stream;
  // A growable memory stream. After the write its position is at the end, so it is rewound before
  // decoding.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(stream->Write(png.data(), static_cast<ULONG>(png.size()), nullptr), S_OK);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  GpBitmap* bitmap = nullptr;
  // Decoding starts at the current position and leaves the stream past the PNG, as the second call
  // below shows.
  ASSERT_EQ(GdipCreateBitmapFromStream(stream.Get(), &bitmap), Ok);
  UINT width = 0;
  UINT height = 0;
  GdipGetImageWidth(bitmap, &width);
  GdipGetImageHeight(bitmap, &height);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  GdipDisposeImage(bitmap);
  // At its end the stream has nothing left: no picture.
  EXPECT_EQ(GdipCreateBitmapFromStream(stream.Get(), &bitmap), UnknownImageFormat);
  EXPECT_EQ(bitmap, nullptr);
}

TEST_F(GdiplusImageTest, ThePngEncoderIsFoundByItsMimeType) {
  UINT count = 0;
  UINT size = 0;
  ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  ASSERT_EQ(count, 1u);
  ASSERT_GE(size, sizeof(ImageCodecInfo));
  // Elements of std::uint64_t keep the buffer 8-byte aligned for ImageCodecInfo, and (size + 7) /
  // 8 rounds up so that all size bytes fit.
  std::vector<std::uint64_t> buffer((size + 7) / 8);
  auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  // One byte too few, or a count that does not match, fails with GenericError.
  EXPECT_EQ(GdipGetImageEncoders(count, size - 1, encoders), GenericError);
  EXPECT_EQ(GdipGetImageEncoders(count + 1, size, encoders), GenericError);
  ASSERT_EQ(GdipGetImageEncoders(count, size, encoders), Ok);
  EXPECT_EQ(std::u16string(encoders[0].MimeType), u"image/png");
  EXPECT_EQ(encoders[0].Clsid, kx::MakeGuid("557CF406-1A04-11D3-9A73-0000F81EF32E"));
  EXPECT_EQ(encoders[0].FormatID, ImageFormatPNG);
  EXPECT_EQ(std::u16string(encoders[0].FilenameExtension), u"*.PNG");
  // The text lies inside the caller's buffer.
  const auto* begin = reinterpret_cast<const char*>(buffer.data());
  const auto* mime = reinterpret_cast<const char*>(encoders[0].MimeType);
  // The strings share the block after the structure, so the caller needs to keep only these size
  // bytes alive.
  EXPECT_TRUE(mime > begin && mime < begin + size);
}

TEST_F(GdiplusImageTest, FilesThatCannotBeReadFailClearly) {
  struct Case {
    const char* name;
    Bytes bytes;  // empty: the file is not written
    Status status;
  } cases[] = {
      {"missing", {}, FileNotFound},
      {"text", {'h', 'e', 'l', 'l', 'o'}, UnknownImageFormat},
      {"cut-png", Head(WritePng({.pixels = {1, 2, 3}}), 20), GenericError},
      {"float-tiff", WriteTiff({.bits = 32, .sampleFormat = 3, .pixels = Bytes(12, 0)}),
       UnknownImageFormat},
      {"run-length-bmp",
       WriteBmp({.bitCount = 8, .compression = 1, .pixels = {0}, .palette = Bytes(3, 0)}),
       UnknownImageFormat},
  };
  for (const Case& c : cases) {
    const std::u16string name = c.bytes.empty() ? Name(c.name) : Write(c.name, c.bytes);
    // A real object whose address no call returns, so a null afterwards proves the call cleared
    // the output.
    GpImage untouched;
    GpImage* image = &untouched;  // a failure sets it to null
    EXPECT_EQ(GdipLoadImageFromFile(name.c_str(), &image), c.status) << c.name;
    EXPECT_EQ(image, nullptr);
  }
  GpImage* image = nullptr;
  // A directory exists but is no file, so it gives AccessDenied.
  EXPECT_EQ(GdipLoadImageFromFile(kx::Utf8ToUtf16(dir_.string()).c_str(), &image), AccessDenied);
  // A pipe nobody writes to is refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(GdipLoadImageFromFile(Name("pipe").c_str(), &image), AccessDenied);
  EXPECT_EQ(GdipLoadImageFromFile(nullptr, &image), InvalidParameter);
}

TEST_F(GdiplusImageTest, APictureThatFailsToDecodeLeavesNoFile) {
  // The header is whole, the rows are cut short: loading works, saving fails.
  Bytes bmp = WriteBmp({.width = 16, .height = 16, .pixels = Noise(16 * 16 * 3)});
  // 300 bytes keep the 54-byte header but only 246 of the 16 * 48 = 768 pixel bytes.
  bmp.resize(300);
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(Write("cut.bmp", bmp).c_str(), &image), Ok);
  EXPECT_NE(GdipSaveImageToFile(image, Name("out.png").c_str(), &CLSID_PngEncoder, nullptr), Ok);
  // A failed save leaves nothing at the target path.
  EXPECT_FALSE(fs::exists(dir_ / "out.png"));

  // Another encoder, a directory that does not exist.
  const CLSID other = kx::MakeGuid("557CF401-1A04-11D3-9A73-0000F81EF32E");
  EXPECT_EQ(GdipSaveImageToFile(image, Name("out.bmp").c_str(), &other, nullptr),
            UnknownImageFormat);
  // A missing directory is reported as Win32Error, with the system error available through
  // GetLastError.
  EXPECT_EQ(GdipSaveImageToFile(image, Name("no/out.png").c_str(), &CLSID_PngEncoder, nullptr),
            Win32Error);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  GdipDisposeImage(image);
}

}  // namespace
}  // namespace kx::test
