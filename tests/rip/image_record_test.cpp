// GetXPSImageData on images the tests write, and the row rules of the formats the decoders
// never produce, from bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "com_apartment_test.h"
#include "image_record.h"
#include "image_writers.h"
#include "resource_functions.h"
#include "rip_test_parts.h"

namespace kx {
namespace {

using test::Bytes;

// The converter's allocator, counting calls; it can be told to fail.
int allocations = 0;
// allocations counts every call, failed ones too. held counts buffers currently out, which Fetch
// checks is 1 after success and 0 after failure.
int releases = 0;
int held = 0;
bool failAllocation = false;
void* Allocate(DWORD size) {
  ++allocations;
  if (failAllocation) return nullptr;
  ++held;
  // A zero size asks for one byte, since malloc(0) may answer null and that would read as a failed
  // allocation.
  return std::malloc(size ? size : 1);
}
void Release(void* buffer) {
  ++releases;
  --held;
  std::free(buffer);
}

// Copies the floats' bytes in native order, four bytes for each value.
Bytes FloatBytes(std::initializer_list<float> values) {
  Bytes out(values.size() * 4);
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

// The header expected for an image without a profile.
Bytes Header(std::uint16_t width, std::uint16_t height, BYTE channels, BYTE model,
             std::uint16_t dpiX = 96, std::uint16_t dpiY = 96) {
  // 512 zero bytes, as the tests' substr(0, 512) shows. The first 22 are set: bytes 8, 10, 12 and
  // 14 hold width, height, dpiX and dpiY little-endian, 16 is channels and 17 is model. Byte 23
  // stays 0, which means no profile.
  Bytes header(kImageRecordHeaderSize, 0);
  const std::uint8_t start[] = {'T',
                                'I',
                                'T',
                                'N',
                                6,
                                0,
                                28,
                                0,
                                std::uint8_t(width),
                                std::uint8_t(width >> 8),
                                std::uint8_t(height),
                                std::uint8_t(height >> 8),
                                std::uint8_t(dpiX),
                                std::uint8_t(dpiX >> 8),
                                std::uint8_t(dpiY),
                                std::uint8_t(dpiY >> 8),
                                channels,
                                model,
                                0,
                                0,
                                1,
                                '1'};
  std::memcpy(header.data(), start, sizeof start);
  return header;
}

// Each test gets a COM apartment, zeroed allocator counters and a page to which images are added
// as parts.
class ImageDataTest : public test::ComApartmentTest {
 protected:
  void SetUp() override {
    ComApartmentTest::SetUp();
    allocations = releases = held = 0;
    failAllocation = false;
  }

  // The record for an image part of those bytes, or "(failed)" with the out buffer checked null.
  std::string Fetch(const Bytes& image) {
    // Every call adds the bytes as the part "/image" and fetches that URI.
    page->AddPart(u"/image", MakeComObject<test::MemoryImagePart>(
                                 u"/image", std::string(image.begin(), image.end())));
    return Fetch("/image");
  }
  std::string Fetch(const char* uri) {
    // A non-null start value lets the test see that a failing GetXPSImageData wrote null to the
    // out buffer.
    BYTE* buffer = reinterpret_cast<BYTE*>(1);
    if (!GetXPSImageData(Allocate, Release, page.Get(), uri, nullptr, nullptr, &buffer)) {
      EXPECT_EQ(buffer, nullptr);
      EXPECT_EQ(held, 0) << "a buffer is still held";
      return "(failed)";
    }
    EXPECT_EQ(held, 1);
    // The size is read back from the record itself: width at 8 and height at 10 times channels at
    // 16. If byte 23 is 2, the big-endian length at 28 adds the profile. For 2x1 pixels, 3
    // channels and a 100-byte profile, that is 512 + 6 + 100 = 618.
    const std::size_t pixels = std::size_t{Little16(buffer + 8)} * Little16(buffer + 10);
    std::size_t size = kImageRecordHeaderSize + pixels * buffer[16];
    if (buffer[23] == 2) size += Big32(buffer + 28);
    // The bytes are copied out before Release hands the buffer back.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    Release(buffer);
    return bytes;
  }

  static unsigned Little16(const BYTE* at) { return at[0] | at[1] << 8; }
  static DWORD Big32(const BYTE* at) {
    return DWORD{at[0]} << 24 | DWORD{at[1]} << 16 | DWORD{at[2]} << 8 | at[3];
  }

  // The page is "/1.fpage" with bare FixedPage markup. Images reach it only as parts.
  ComPtr<test::RipPage> page = MakeComObject<test::RipPage>(u"/1.fpage", "<FixedPage/>");
};

// Turns expected bytes into a string so they compare directly with a fetched record.
std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(ImageDataTest, A24bppBgrImageBecomesAHeaderAndRgbPixels) {
  // Stored R, G, B; decoded as 24bppBGR (1, 2, 3), (4, 5, 6). No stated resolution gives 96.
  const std::string record = Fetch(test::WritePng({.width = 2, .pixels = {3, 2, 1, 6, 5, 4}}));
  // 518 is the 512-byte header plus 2 pixels of 3 channels. Height 1 is WritePng's default.
  ASSERT_EQ(record.size(), 518u);
  EXPECT_EQ(record, Str(Header(2, 1, 3, 1)) + Str({3, 2, 1, 6, 5, 4}));
}

TEST_F(ImageDataTest, TheProfileFollowsThePixels) {
  const Bytes profile = test::Noise(100);
  const std::string record =
      Fetch(test::WriteTiff({.width = 2, .pixels = {3, 2, 1, 6, 5, 4}, .profile = profile}));
  // 618 = 512 + 6 pixel bytes + 100 profile bytes. Bytes 28 to 31 hold the big-endian length 100
  // that Fetch reads back.
  ASSERT_EQ(record.size(), 618u);
  EXPECT_EQ(record[23], 2);
  EXPECT_EQ(record.substr(24, 8), Str({0, 0, 2, 6, 0, 0, 0, 100}));
  EXPECT_EQ(record.substr(512, 6), Str({3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(record.substr(518), Str(profile));
}

TEST_F(ImageDataTest, ResolutionKeepsItsFraction) {
  const std::string record =
      Fetch(test::WriteTiff({.pixels = {1, 2, 3}, .resolutionX = 300.5f, .resolutionY = 72}));
  ASSERT_EQ(record.size(), 515u);
  EXPECT_EQ(record.substr(12, 4), Str({0x2C, 0x01, 72, 0}));
  // The fraction sits at offset 32 as little-endian 0x8000, half of 65536, so 0.5. The two bytes
  // for Y's fraction stay zero.
  EXPECT_EQ(record.substr(32, 4), Str({0x00, 0x80, 0, 0}));
}

// One decoder case: a file maker, then the expected header fields and pixels for a single row.
struct DecodedCase {
  const char* name;
  Bytes (*make)();
  std::uint16_t width;
  BYTE channels;
  BYTE model;
  Bytes pixels;
};

// Low bit depths spread over 0..255, high bit first. For example, 2-bit 0x1B gives indices 0, 1,
// 2, 3, that is 0, 85, 170, 255. 1-bit 0xB1 (10110001) gives 255, 0, 255, 255, 0, 0, 0, 255.
const DecodedCase kDecoded[] = {
    {"PngBgra",
     [] {
       return test::WritePng({.colorType = 6, .pixels = {10, 20, 30, 40}});
     },
     1,
     4,
     9,
     {10, 20, 30, 40}},
    {"PngRgb16HighBytes",
     [] {
       // PNG stores 16-bit samples big-endian, so the first byte of each pair is the one kept: 1,
       // 3, 5.
       return test::WritePng({.bitDepth = 16, .pixels = {1, 2, 3, 4, 5, 6}});
     },
     1,
     3,
     1,
     {1, 3, 5}},
    {"PngRgba16HighBytes",
     [] {
       return test::WritePng({.colorType = 6, .bitDepth = 16, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}});
     },
     1,
     4,
     9,
     {1, 3, 5, 7}},
    {"PngBlackWhite",
     [] { return test::WritePng({.width = 8, .colorType = 0, .bitDepth = 1, .pixels = {0xB1}}); },
     8,
     1,
     0,
     {255, 0, 255, 255, 0, 0, 0, 255}},
    {"PngGray2Scaled",
     [] { return test::WritePng({.width = 4, .colorType = 0, .bitDepth = 2, .pixels = {0x1B}}); },
     4,
     1,
     0,
     {0, 85, 170, 255}},
    {"PngGray4Scaled",
     [] { return test::WritePng({.width = 2, .colorType = 0, .bitDepth = 4, .pixels = {0x5A}}); },
     2,
     1,
     0,
     {85, 170}},
    {"PngGray8",
     [] {
       return test::WritePng({.width = 2, .colorType = 0, .pixels = {7, 200}});
     },
     2,
     1,
     0,
     {7, 200}},
    {"PngGray16HighByte",
     [] {
       return test::WritePng({.colorType = 0, .bitDepth = 16, .pixels = {0x12, 0x34}});
     },
     1,
     1,
     0,
     {0x12}},
    {"PngPalette1",
     [] {
       // 0xA0 read high bit first gives indices 1, 0, 1. Index 0 is red with transparency 128;
       // index 1 is blue with no transparency entry, so its alpha is 255.
       return test::WritePng({.width = 3,
                              .colorType = 3,
                              .bitDepth = 1,
                              .pixels = {0xA0},
                              .palette = {255, 0, 0, 0, 0, 255},
                              .transparency = {128}});
     },
     3,
     4,
     9,
     {0, 0, 255, 255, 255, 0, 0, 128, 0, 0, 255, 255}},
    {"PngPalette8",
     [] {
       // Indices 1 and 0 pick the second and first palette triples. With no transparency data,
       // each gets alpha 255.
       return test::WritePng(
           {.width = 2, .colorType = 3, .pixels = {1, 0}, .palette = {1, 2, 3, 4, 5, 6}});
     },
     2,
     4,
     9,
     {4, 5, 6, 255, 1, 2, 3, 255}},
    {"TiffCmyk",
     [] {
       return test::WriteTiff({.photometric = 5, .samples = 4, .pixels = {1, 2, 3, 4}});
     },
     1,
     4,
     2,
     {1, 2, 3, 4}},
    {"TiffCmykAlpha16",
     [] {
       // The expected bytes are the second byte of each 16-bit pair, which is the high byte in
       // little-endian order.
       return test::WriteTiff({.photometric = 5,
                               .samples = 5,
                               .bits = 16,
                               .extraSample = 2,
                               .pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
     },
     1,
     5,
     10,
     {2, 4, 6, 8, 10}},
    {"TiffPremultiplied",
     [] {
       // Associated alpha is divided out: 64 * 255 / 128 = 127.5 comes out as 127. A pixel with
       // alpha 0 becomes white with alpha 0.
       return test::WriteTiff(
           {.width = 2, .samples = 4, .extraSample = 1, .pixels = {64, 64, 64, 128, 0, 0, 0, 0}});
     },
     2,
     4,
     9,
     {127, 127, 127, 128, 255, 255, 255, 0}},
    {"TiffGrayFloat",
     [] {
       // Floats do not map linearly: 0.5 gives 179 rather than 127 or 128, and 0.01 gives 11.
       return test::WriteTiff({.width = 2,
                               .photometric = 1,
                               .samples = 1,
                               .bits = 32,
                               .sampleFormat = 3,
                               .pixels = FloatBytes({0.5f, 0.01f})});
     },
     2,
     1,
     0,
     {179, 11}},
    {"TiffRgbFloatFirstThree",
     [] {
       // Only the first three samples are taken. The value 2 is clamped to 255.
       return test::WriteTiff(
           {.bits = 32, .sampleFormat = 3, .pixels = FloatBytes({0.25f, 0.5f, 2})});
     },
     1,
     3,
     1,
     {124, 179, 255}},
    {"TiffRgbHalf",
     [] {
       // Half floats in little-endian order: 0x3800 is 0.5 and gives 179, as the float 0.5 does;
       // 0x3C00 is 1.0 and gives 255.
       return test::WriteTiff({.bits = 16, .sampleFormat = 3, .pixels = {0, 0x38, 0, 0x3C, 0, 0}});
     },
     1,
     3,
     1,
     {179, 255, 0}},
};

class DecodedFormatTest : public ImageDataTest,
                          public ::testing::WithParamInterface<DecodedCase> {};

// Every case is one row high, so the header is built with height 1.
TEST_P(DecodedFormatTest, ConvertsToEightBitChannels) {
  const DecodedCase& c = GetParam();
  const std::string record = Fetch(c.make());
  ASSERT_NE(record, "(failed)");
  EXPECT_EQ(record.substr(0, 512), Str(Header(c.width, 1, c.channels, c.model)));
  EXPECT_EQ(record.substr(512), Str(c.pixels));
}

INSTANTIATE_TEST_SUITE_P(Files, DecodedFormatTest, ::testing::ValuesIn(kDecoded),
                         [](const auto& info) { return std::string(info.param.name); });

// Row rules from bytes, for the formats no decoder here produces.
struct RuleCase {
  const char* name;
  // The WIC pixel format that FindImageFormat looks up. source is one row of raw bytes and
  // expected is the converted row.
  GUID format;
  Bytes source;
  Bytes expected;
};

// Least significant byte first.
Bytes Little32(std::uint32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// For example, Gray4bpp 0x0F, 0x7A gives nibbles 0, 15, 7, 10 times 17. Bgr101010 keeps the top 8
// of each 10-bit field. Fixed213 has 0x2000 as 1.0, so 0x1000 (0.5) gives 179 and a set sign bit
// gives 0.
const RuleCase kRules[] = {
    {"Gray2bppSpansTheRange", GUID_WICPixelFormat2bppGray, {0x1B}, {0, 85, 170, 255}},
    {"Gray4bppSpansTheRange", GUID_WICPixelFormat4bppGray, {0x0F, 0x7A}, {0, 255, 119, 170}},
    {"Bgr565AllBitsSet",
     GUID_WICPixelFormat16bppBGR565,
     {0xFF, 0xFF, 0x00, 0xF8},
     {255, 255, 255, 255, 0, 0}},
    {"Bgr555",
     GUID_WICPixelFormat16bppBGR555,
     {0xFF, 0x7F, 0x1F, 0x00},
     {255, 255, 255, 0, 0, 255}},
    {"Bgr101010",
     GUID_WICPixelFormat32bppBGR101010,
     Little32(0xABu << 22 | 0x12u << 12 | 0x34u << 2),
     {0xAB, 0x12, 0x34}},
    {"BgrFourthByteDropped", GUID_WICPixelFormat32bppBGR, {1, 2, 3, 99}, {3, 2, 1}},
    {"Prgba64", GUID_WICPixelFormat64bppPRGBA, {0, 64, 0, 64, 0, 64, 0, 128}, {127, 127, 127, 128}},
    {"Fixed213",
     GUID_WICPixelFormat48bppRGBFixedPoint,
     {0xFF, 0x1F, 0x00, 0x80, 0x00, 0x10},
     {255, 0, 179}},
    {"Fixed724", GUID_WICPixelFormat32bppGrayFixedPoint, Little32(0x00800000), {179}},
    {"Fixed724TopBitIsZero", GUID_WICPixelFormat32bppGrayFixedPoint, Little32(0x80FFFFFF), {0}},
    {"Fixed213FirstThree",
     GUID_WICPixelFormat64bppRGBFixedPoint,
     {0xFF, 0x1F, 0, 0, 0xFF, 0x1F, 0xFF, 0x1F},
     {255, 0, 255}},
    {"RgbeExponentZero", GUID_WICPixelFormat32bppRGBE, {200, 200, 200, 0}, {0, 0, 0}},
    {"Rgbe", GUID_WICPixelFormat32bppRGBE, {128, 1, 100, 129}, {255, 9, 225}},
    {"RgbeCurve", GUID_WICPixelFormat32bppRGBE, {100, 0, 1, 128}, {158, 0, 4}},
    {"HalfInfinityNegativeAndNaN",
     GUID_WICPixelFormat16bppGrayHalf,
     {0x00, 0x7C, 0x00, 0xBC, 0x01, 0x7E},
     {255, 0, 255}},
    {"HalfAlphaToo",
     GUID_WICPixelFormat64bppRGBAHalf,
     {0, 0x38, 0, 0x38, 0, 0x38, 0, 0x3C},
     {179, 179, 179, 255}},
    {"FloatAlphaToo",
     GUID_WICPixelFormat128bppRGBAFloat,
     FloatBytes({0.5f, 0.01f, -1, 1}),
     {179, 11, 0, 255}},
    {"FloatNaNIsZero", GUID_WICPixelFormat32bppGrayFloat, Little32(0x7FC00000), {0}},
    {"PremultipliedFloat",
     GUID_WICPixelFormat128bppPRGBAFloat,
     FloatBytes({0.25f, 0.25f, 1, 0.5f, 0.3f, 0.3f, 0.3f, 0}),
     {179, 179, 255, 179, 255, 255, 255, 0}},
    {"FiveChannelsCopied", GUID_WICPixelFormat40bpp5Channels, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    {"ThreeChannelsAlphaHighBytes",
     GUID_WICPixelFormat64bpp3ChannelsAlpha,
     {0, 1, 0, 2, 0, 3, 0, 4},
     {1, 2, 3, 4}},
    {"CmykHighBytes", GUID_WICPixelFormat64bppCMYK, {0, 1, 0, 2, 0, 3, 0, 4}, {1, 2, 3, 4}},
};

class RowRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RowRuleTest, ConvertsARow) {
  const RuleCase& c = GetParam();
  const ImageFormat* format = FindImageFormat(c.format);
  ASSERT_NE(format, nullptr);
  // The pixel count comes from the source size. For example, 4 bytes of 16-bit BGR565 make 2
  // pixels.
  const UINT width = static_cast<UINT>(c.source.size() * 8 / format->sourceBits);
  // The 0xEE fill shows any byte the conversion failed to write.
  Bytes out(c.expected.size(), 0xEE);
  RowState state;
  format->convert(c.source.data(), width, out.data(), state);
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(out.size(), std::size_t{width} * format->channels);
}

INSTANTIATE_TEST_SUITE_P(Bytes, RowRuleTest, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageRecordTest, IndicesPastThePaletteRepeatThePixelBefore) {
  const ImageFormat* format = FindImageFormat(GUID_WICPixelFormat2bppIndexed);
  ASSERT_NE(format, nullptr);
  RowState state;
  // Entries are packed as 0xAARRGGBB: 0x80102030 comes out as 10 20 30 80.
  state.palette = {0x80102030, 0xFF405060};
  // Indices 3, 1, 2, 0: the first has no pixel before it and is transparent black.
  const BYTE row[] = {0xD8};
  Bytes out(16);
  // 0xD8 splits into 2-bit indices 3, 1, 2, 0. Both 3 and 2 lie past the two entries, so index 2
  // repeats the pixel from index 1.
  format->convert(row, 4, out.data(), state);
  EXPECT_EQ(out, Bytes({0, 0, 0, 0, 0x40, 0x50, 0x60, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x10, 0x20,
                        0x30, 0x80}));
  // The next row starts from the last pixel of this one.
  const BYTE next[] = {0xC0};
  // Index 3 (0xC0) is again past the palette. It repeats the last pixel of the previous row, which
  // the state carries across rows.
  format->convert(next, 1, out.data(), state);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes({0x10, 0x20, 0x30, 0x80}));
}

// Every format of the table writes exactly width x channels bytes from a row of its own size;
// formats outside the table are not taken.
TEST(ImageRecordTest, EveryFormatWritesItsRowAndNoMore) {
  int found = 0;
// For each listed format the table takes, this checks the listed source bits and converts 5 pixels
// of noise. The full opaque palette gives every index an entry. It then checks that the 8 guard
// bytes past 5 x channels stay 0xEE.
#define KX_CHECK_FORMAT(name, bits, text)                                       \
  if (const ImageFormat* format = FindImageFormat(GUID_WICPixelFormat##name)) { \
    ++found;                                                                    \
    EXPECT_EQ(format->sourceBits, unsigned{bits}) << #name;                     \
    const Bytes source = test::Noise(SourceRowBytes(*format, 5));               \
    Bytes out(5 * format->channels + 8, 0xEE);                                  \
    RowState state;                                                             \
    state.palette.assign(256, 0xFF000000);                                      \
    format->convert(source.data(), 5, out.data(), state);                       \
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xEE)) << #name;        \
  }
  KX_PIXEL_FORMATS(KX_CHECK_FORMAT)
#undef KX_CHECK_FORMAT
  EXPECT_EQ(found, 65);
  EXPECT_EQ(FindImageFormat(GUID_WICPixelFormat8bppAlpha), nullptr);
  EXPECT_EQ(FindImageFormat(GUID_WICPixelFormat32bppRGBA), nullptr);
  EXPECT_EQ(FindImageFormat(GUID_WICPixelFormatUndefined), nullptr);
}

TEST(ImageRecordTest, SizesBeyondTheLimitsAreRefused) {
  // 618 = 512 + 2 * 1 * 3 + 100. 16384 squared is 2^28 pixels, the largest count accepted.
  EXPECT_EQ(ImageRecordSize(2, 1, 3, 100), 618u);
  EXPECT_EQ(ImageRecordSize(16384, 16384, 1, 0), 512u + (1u << 28));
  // The header keeps width and height in 16 bits, so 65536 cannot fit in either field.
  EXPECT_EQ(ImageRecordSize(65536, 1, 1, 0), std::nullopt);
  EXPECT_EQ(ImageRecordSize(1, 65536, 1, 0), std::nullopt);
  // 16385 * 16384 is one row past 2^28 pixels.
  EXPECT_EQ(ImageRecordSize(16385, 16384, 1, 0), std::nullopt);
  // 2^28 pixels of 9 channels and a large profile pass 32 bits.
  EXPECT_EQ(ImageRecordSize(16384, 16384, 9, 0xF0000000u), std::nullopt);
}

// A missing part, noise and a truncated PNG must each fail without allocating the record.
TEST_F(ImageDataTest, BadImagesFailFastHoldingNothing) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch("/missing.png"), "(failed)");
  EXPECT_EQ(Fetch(test::Noise(300)), "(failed)");
  Bytes png = test::WritePng({.width = 8, .pixels = {1, 2, 3}});
  // Twenty bytes leave the PNG header chunk incomplete, so the size is never known.
  png.resize(20);
  EXPECT_EQ(Fetch(png), "(failed)");
  EXPECT_EQ(allocations, 0);
  // The stream is whole: its decoder failing is final, not waited on.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // Rows missing at the end: the record was taken and is given back.
  Bytes cut =
      test::WritePng({.width = 64, .height = 64, .colorType = 0, .pixels = test::Noise(64 * 64)});
  // Halving keeps the header but drops later rows. So the record is allocated, and it must be
  // released when decoding fails.
  cut.resize(cut.size() / 2);
  EXPECT_EQ(Fetch(cut), "(failed)");
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(releases, 1);
}

TEST_F(ImageDataTest, AnImageStillArrivingIsWaitedFor) {
  const Bytes png = test::WritePng({.pixels = {1, 2, 3}});
  page->AddPart(u"/late.png", MakeComObject<test::MemoryImagePart>(
                                  u"/late.png", std::string(png.begin(), png.end()), 5));
  // The fetch must still return the pixels after the 512-byte header.
  EXPECT_EQ(Fetch("/late.png").substr(512), Str({1, 2, 3}));
}

TEST_F(ImageDataTest, OversizedImagesAreRefusedBeforeAnyAllocation) {
  // A width of 70000 cannot fit the header's 16-bit field. It must be refused before anything is
  // allocated.
  const Bytes wide = test::WritePng({.width = 70000, .colorType = 0, .pixels = Bytes(70000, 0)});
  EXPECT_EQ(Fetch(wide), "(failed)");
  EXPECT_EQ(allocations, 0);
}

TEST_F(ImageDataTest, AFailedAllocationFails) {
  failAllocation = true;
  // Allocate is called once and returns null. Fetch checks that the out buffer is null and nothing
  // is held, and nothing is released.
  EXPECT_EQ(Fetch(test::WritePng({.pixels = {1, 2, 3}})), "(failed)");
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(releases, 0);
}

}  // namespace
}  // namespace kx
