// Colour profiles: ContextColor values and image pixels through profiles the tests make with
// Little CMS (sRGB, a linear gray, Lab, a CMYK and a five-channel profile built from lookup
// tables), the plain conversions when a profile is missing, broken or of the wrong channel
// count (each traced), the job's cache fetching a part once, and the keys parts are kept by.
#include <gtest/gtest.h>

#include "color_profile.h"
#include "converter_trace.h"
#include "fake_parts.h"
#include "image_surface.h"
#include "kx/utf16.h"
#include "markup_events.h"
#include "page_builder.h"
#include "resource_key.h"

// Little CMS after the platform's headers (it defines TRUE and FALSE).
#include <lcms2.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kx::maker {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns the profile serialised by Little CMS and always closes it. The first call passes no
// buffer, only to learn the size. The second call fills the buffer. A null profile, or a failed
// sizing call, gives an empty vector.
Bytes Save(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  Bytes bytes;
  if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  if (profile) cmsCloseProfile(profile);
  return bytes;
}

Bytes SrgbProfile() { return Save(cmsCreate_sRGBProfile()); }

// A gamma of 1.0 makes the gray values linear light. A value of 0.5 therefore comes out in sRGB as
// about 0.735, or 188 of 255, which is what the colour and image cases expect.
Bytes LinearGrayProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  Bytes bytes = Save(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  return bytes;
}

// With no white point given, Little CMS builds its v4 Lab profile at D50. The test case with L at
// 1 and a, b at 0.5 expects white from it.
Bytes LabProfile() { return Save(cmsCreateLab4Profile(nullptr)); }

// A device profile of `channels` inputs whose colour is `rgb` of the inputs (each 0..1), as
// sRGB: a lookup table from the device values to Lab.
using DeviceColor = std::function<void(const double* in, double* rgb)>;

// Passed as the cargo of cmsStageSampleCLut16bit, so Sample can reach the colour function, the
// input count and the sRGB-to-Lab transform at every grid node.
struct Sampler {
  DeviceColor color;
  int channels;
  cmsHTRANSFORM toLab;
};

// Runs once for each node of the lookup table. The 16-bit inputs are scaled to 0..1 (65535 becomes
// 1.0), turned into sRGB by the test's function, taken to Lab, and written back as 16-bit encoded
// Lab. Returning TRUE lets the sampling go on to the next node.
cmsInt32Number Sample(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* s = static_cast<const Sampler*>(cargo);
  double device[cmsMAXCHANNELS];
  for (int i = 0; i < s->channels; ++i) device[i] = in[i] / 65535.0;
  double rgb[3];
  s->color(device, rgb);
  cmsCIELab lab;
  cmsDoTransform(s->toLab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

// Builds a v4.3 output profile whose AToB0 tag maps `channels` device values to Lab. The table has
// `gridPoints` nodes per input, so 9 points on 4 inputs give 6561 nodes, and 5 points on 5 inputs
// give 3125.
Bytes DeviceProfile(cmsColorSpaceSignature space, int channels, int gridPoints, DeviceColor color) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // The transform must outlive the sampling call below. It is deleted only after the table holds
  // every node's value.
  Sampler sampler{std::move(color), channels,
                  cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)};
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, space);
  cmsSetPCS(profile, cmsSigLabData);
  // The pipeline takes `channels` inputs and gives 3 outputs, matching the three Lab components
  // that Sample writes.
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, channels, 3);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, gridPoints, channels, 3, nullptr);
  // Sampling fills the whole table here, before it goes into the pipeline.
  cmsStageSampleCLut16bit(table, &Sample, &sampler, 0);
  // Stored as A curves, table, B curves (identity curves around the table).
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, channels, nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, table);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  // cmsWriteTag stores its own copy of the pipeline, so the pipeline, the helper transform and
  // both helper profiles can all be freed before saving.
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  cmsDeleteTransform(sampler.toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return Save(profile);
}

// CMYK that ignores K: a profile the naive formula (which K darkens) cannot pass for.
Bytes CmykProfile() {
  // Cyan 1 with the rest at 0 gives rgb (0, 1, 1), which is 0,255,255. Full K alone gives (1, 1,
  // 1), which is white.
  return DeviceProfile(cmsSigCmykData, 4, 9, [](const double* in, double* rgb) {
    for (int c = 0; c < 3; ++c) rgb[c] = 1 - in[c];
  });
}

// Five channels; the first three are inks as above, the others do nothing.
Bytes FiveChannelProfile() {
  // Input (0, 1, 1, 0.3, 0.7) gives rgb (1, 0, 0), which is red, whatever the last two values are.
  return DeviceProfile(cmsSigMCH5Data, 5, 5, [](const double* in, double* rgb) {
    for (int c = 0; c < 3; ++c) rgb[c] = 1 - in[c];
  });
}

// The profile parts of the tests, each fetch counted.
std::map<std::string, Bytes> gParts;
// Counts every lookup, including those that find nothing, so a test can tell whether a miss is
// asked for again.
std::map<std::string, int> gFetches;

// Keys the request exactly as the code under test would, from the page's name and the reference.
// The fetch is counted before the lookup. It returns FALSE when the part is unknown or the given
// allocator yields nothing. Otherwise it copies the bytes into memory from that allocator and
// reports their size.
BOOL FetchPart(KxAllocate allocate, KxRelease, IFixedPage* page, const char* uri, void*, void*,
               BYTE** buffer, DWORD* size) {
  const std::string key = ResourceKey(PageNameOf(page), uri);
  ++gFetches[key];
  const auto it = gParts.find(key);
  if (it == gParts.end()) return FALSE;
  *buffer = static_cast<BYTE*>(allocate(static_cast<DWORD>(it->second.size())));
  if (!*buffer) return FALSE;
  std::memcpy(*buffer, it->second.data(), it->second.size());
  *size = static_cast<DWORD>(it->second.size());
  return TRUE;
}

class Profiles : public ::testing::Test {
 protected:
  // The profiles are built once for the whole suite, because making the lookup-table profiles
  // samples thousands of nodes. The broken part is 300 filler bytes that are no profile.
  static void SetUpTestSuite() {
    gParts = {{"/p/srgb.icc", SrgbProfile()},        {"/p/gray.icc", LinearGrayProfile()},
              {"/p/lab.icc", LabProfile()},          {"/p/cmyk.icc", CmykProfile()},
              {"/p/mch5.icc", FiveChannelProfile()}, {"/p/broken.icc", Bytes(300, 7)}};
  }
  // Fetch counts start from zero in each test. Traces are gathered into this fixture. The source
  // starts with no page, so PageNameOf gives an empty name and the absolute /p/ references are
  // looked up under their own paths.
  void SetUp() override {
    gFetches.clear();
    SetTraceSink([this](std::string_view message) { traces_.emplace_back(message); });
    cache_.SetSource(nullptr, &FetchPart);
  }
  // The sink's lambda captures this fixture, so it must be cleared before the fixture is
  // destroyed.
  void TearDown() override { SetTraceSink({}); }

  // Joins every message, so a search finds a text in any of them, and an empty result means
  // nothing was traced.
  std::string Traces() const {
    std::string all;
    for (const std::string& t : traces_) all += t + "\n";
    return all;
  }

  // A new fixture is made for each test, so every test begins with an empty cache and its fetch
  // counts stay per test.
  ProfileCache cache_;
  std::vector<std::string> traces_;
};

struct ColorCase {
  const char* uri;
  std::vector<double> values;
  bool converted;
  int r, g, b, tolerance;
  // `converted` is the expected return value. r, g, b and the tolerance are on a 0..255 scale.
  const char* trace;  // a text the trace holds; "" when nothing is traced
};

// A missing profile with three values falls back to plain sRGB, so 0.2 gives 51. A broken one with
// four values falls back to plain CMYK, where full K gives black. Four values against the
// three-channel sRGB profile also fall back, so K 0.5 gives 128. Five values with no profile at
// all cannot be converted.
TEST_F(Profiles, ContextColorsGoThroughTheirProfileOrFallBackWithATrace) {
  const ColorCase cases[] = {
      {"/p/srgb.icc", {0.2, 0.4, 0.6}, true, 51, 102, 153, 1, ""},
      {"/p/gray.icc", {0.5}, true, 188, 188, 188, 2, ""},  // linear light 0.5
      {"/p/lab.icc", {1, 0.5, 0.5}, true, 255, 255, 255, 3, ""},
      {"/p/cmyk.icc", {0, 0, 0, 1}, true, 255, 255, 255, 2, ""},  // this profile ignores K
      {"/p/cmyk.icc", {1, 0, 0, 0}, true, 0, 255, 255, 4, ""},
      {"/p/mch5.icc", {0, 1, 1, 0.3, 0.7}, true, 255, 0, 0, 4, ""},
      {"/p/missing.icc", {0.2, 0.4, 0.6}, true, 51, 102, 153, 1, "missing"},
      {"/p/broken.icc", {0, 0, 0, 1}, true, 0, 0, 0, 0, "cannot be used"},  // naive CMYK
      {"/p/srgb.icc", {0, 0, 0, 0.5}, true, 128, 128, 128, 1, "has 3 channels"},
      {"/p/gone.icc", {0.1, 0.2, 0.3, 0.4, 0.5}, false, 0, 0, 0, 0, "missing"},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(std::string(c.uri) + " with " + std::to_string(c.values.size()) + " values");
    traces_.clear();
    Rgba color;
    // The alpha is set beforehand and checked afterwards: a conversion writes only red, green and
    // blue.
    color.a = 0.25;
    ASSERT_EQ(cache_.ConvertContextColor(c.uri, c.values, &color), c.converted);
    EXPECT_EQ(color.a, 0.25);
    if (c.converted) {
      // The extra half unit allows for the expected integers being rounded from exact values.
      EXPECT_NEAR(color.r * 255, c.r, c.tolerance + 0.5);
      EXPECT_NEAR(color.g * 255, c.g, c.tolerance + 0.5);
      EXPECT_NEAR(color.b * 255, c.b, c.tolerance + 0.5);
    }
    if (*c.trace) {
      EXPECT_NE(Traces().find(c.trace), std::string::npos) << Traces();
    } else {
      EXPECT_EQ(Traces(), "");
    }
  }
  // Each part was fetched once, however often it was used (and the missing one too).
  for (const auto& [part, count] : gFetches) EXPECT_EQ(count, 1) << part;
}

// Both pages lie in document 1. The relative reference and the upper-case absolute one therefore
// resolve to the same lower-case key, and four conversions lead to one fetch. Changing the source
// page keeps what the cache already holds.
TEST_F(Profiles, TheJobFetchesAPartOnceAcrossPagesAndKeepsDocumentsApart) {
  auto page = [](const char16_t* name) { return MakeComObject<kx::test::FakeFixedPage>(name); };
  const auto first = page(u"/Documents/1/Pages/1.fpage");
  const auto second = page(u"/Documents/1/Pages/2.fpage");
  const auto other = page(u"/Documents/2/Pages/1.fpage");
  gParts["/documents/1/resources/a.icc"] = SrgbProfile();
  gParts["/documents/2/resources/a.icc"] = LinearGrayProfile();
  Rgba color;
  for (IFixedPage* p : {first.Get(), second.Get()}) {
    cache_.SetSource(p, &FetchPart);
    ASSERT_TRUE(
        cache_.ConvertContextColor("../Resources/a.icc", std::vector{0.5, 0.5, 0.5}, &color));
    ASSERT_TRUE(cache_.ConvertContextColor("/Documents/1/Resources/A.icc",
                                           std::vector{0.5, 0.5, 0.5}, &color));
  }
  EXPECT_EQ(gFetches["/documents/1/resources/a.icc"], 1);
  // The same reference from another document is another part: a gray profile, so three values
  // do not fit it.
  cache_.SetSource(other.Get(), &FetchPart);
  EXPECT_TRUE(cache_.ConvertContextColor("../Resources/a.icc", std::vector{0.5}, &color));
  // The gray profile's linear 0.5 comes out at about 0.735 in sRGB.
  EXPECT_NEAR(color.r, 0.735, 0.01);
  EXPECT_EQ(gFetches["/documents/2/resources/a.icc"], 1);
  EXPECT_EQ(Traces(), "");
}

TEST_F(Profiles, PagesPaintContextColorsThroughTheJobsProfiles) {
  // K is ignored by the profile: white where the plain conversion gives black.
  const std::string page = test::Page(
      "<Path Data=\"M 0,0 L 10,0 L 10,10 Z\" Fill=\"ContextColor /p/cmyk.icc 0.5,0,0,0,1\"/>"
      "<Path Data=\"M 0,0 L 10,0 L 10,10 Z\">"
      "<Path.Fill><SolidColorBrush Color=\"ContextColor /p/cmyk.icc 1,0,0,0,1\"/></Path.Fill>"
      "</Path>");
  // The same page is laid out once with the cache and once with none. With the cache, full K comes
  // out white; with none, the plain conversion makes it black.
  for (ProfileCache* profiles : {&cache_, static_cast<ProfileCache*>(nullptr)}) {
    PageDevice device;
    PageBuilder builder(device);
    builder.SetProfiles(profiles);
    ASSERT_TRUE(test::FeedMarkup(builder, page));
    ASSERT_EQ(builder.list().ops.size(), 2u);
    const double expected = profiles ? 1.0 : 0.0;
    for (const DrawOp& op : builder.list().ops) {
      ASSERT_TRUE(op.fill);
      EXPECT_NEAR(op.fill->color().r, expected, 0.02);
      EXPECT_NEAR(op.fill->color().b, expected, 0.02);
    }
    EXPECT_NEAR(builder.list().ops[0].fill->color().a, 0.5, 1e-9);
  }
}

TEST(ResourceKeys, ResolvedAgainstThePageInLowerCase) {
  const struct {
    const char* page;
    const char* reference;
    const char* key;
  } cases[] = {
      {"/Documents/1/Pages/1.fpage", "../Resources/Font.odttf",
       "/documents/1/resources/font.odttf"},
      {"/Documents/1/Pages/1.fpage", "./x/./y.icc", "/documents/1/pages/x/y.icc"},
      {"/Documents/1/Pages/1.fpage", "/Res/A.ttf#1", "/res/a.ttf"},  // the fragment is no part
      {"/1.fpage", "a.icc", "/a.icc"},
      {"/1.fpage", "../../a.icc", "../../a.icc"},  // above the root: its own key
      {"", "a.icc", "a.icc"},                      // no page name to resolve against
      {"/1.fpage", "http://x/a.icc", "http://x/a.icc"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResourceKey(c.page, c.reference), c.key) << c.reference;
  // A null page has an empty name, which ResourceKey then leaves unresolved.
  EXPECT_EQ(PageNameOf(nullptr), "");
  EXPECT_EQ(PageNameOf(MakeComObject<kx::test::FakeFixedPage>(u"/P/1.fpage").Get()), "/P/1.fpage");
}

struct ImageCase {
  const char* name;
  Bytes profile;
  PixelLayout layout;
  // The layout gives the colour channels and whether an alpha byte follows them. Its bytesPerPixel
  // is the sum of the two.
  Bytes pixels;           // two pixels
  std::vector<int> rgba;  // eight expected samples
  int tolerance;
  const char* trace;
};

// Without a profile, gray is copied to all three channels. RGB with alpha passes through
// unchanged. Plain CMYK gives 255 - 128 = 127 for half K, and cyan gives 0,255,255. An alpha byte
// is copied as it stands, so white with alpha 9 stays 255,255,255,9.
TEST_F(Profiles, ImagePixelsThroughTheirProfileOrThePlainConversion) {
  const ImageCase cases[] = {
      {"gray, no profile", {}, {1, false}, {0, 200}, {0, 0, 0, 255, 200, 200, 200, 255}, 0, ""},
      {"RGB + alpha, no profile",
       {},
       {3, true},
       {1, 2, 3, 4, 5, 6, 7, 8},
       {1, 2, 3, 4, 5, 6, 7, 8},
       0,
       ""},
      {"CMYK, no profile: naive",
       {},
       {4, false},
       {0, 0, 0, 128, 255, 0, 0, 0},
       {127, 127, 127, 255, 0, 255, 255, 255},
       0,
       ""},
      {"CMYK + alpha, no profile",
       {},
       {4, true},
       {0, 0, 0, 0, 9, 0, 255, 0, 0, 90},
       {255, 255, 255, 9, 255, 0, 255, 90},
       0,
       ""},
      {"CMYK profile",
       CmykProfile(),
       {4, false},
       {0, 0, 0, 255, 255, 0, 0, 0},
       {255, 255, 255, 255, 0, 255, 255, 255},
       4,
       ""},
      {"CMYK profile, alpha kept",
       CmykProfile(),
       {4, true},
       {0, 0, 0, 255, 40, 0, 255, 0, 0, 50},
       {255, 255, 255, 40, 255, 0, 255, 50},
       4,
       ""},
      {"linear gray profile",
       LinearGrayProfile(),
       {1, false},
       {128, 255},
       {188, 188, 188, 255, 255, 255, 255, 255},
       2,
       ""},
      {"sRGB profile",
       SrgbProfile(),
       {3, false},
       {10, 100, 200, 0, 0, 0},
       {10, 100, 200, 255, 0, 0, 0, 255},
       1,
       ""},
      {"five channels, profile",
       FiveChannelProfile(),
       {5, false},
       {255, 0, 0, 9, 9, 0, 0, 0, 0, 0},
       {0, 255, 255, 255, 255, 255, 255, 255},
       4,
       ""},
      {"broken profile: naive",
       Bytes(200, 1),
       {4, false},
       {0, 0, 0, 255, 0, 0, 0, 0},
       {0, 0, 0, 255, 255, 255, 255, 255},
       0,
       "cannot be used"},
      {"RGB profile on CMYK",
       SrgbProfile(),
       {4, false},
       {0, 0, 0, 255, 0, 0, 0, 0},
       {0, 0, 0, 255, 255, 255, 255, 255},
       0,
       "has 3 channels"},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    traces_.clear();
    // One row of two pixels, then a padded second row holding the same.
    const std::size_t row = 2 * c.layout.bytesPerPixel(), stride = row + 3;
    Bytes in(2 * stride, 0xEE);
    std::memcpy(in.data(), c.pixels.data(), row);
    std::memcpy(in.data() + stride, c.pixels.data(), row);
    Bytes out(2 * 10, 0xEE);
    ASSERT_TRUE(
        cache_.TransformImageToSrgb(c.profile, c.layout, in.data(), stride, 2, 2, out.data(), 10));
    for (std::size_t y = 0; y < 2; ++y) {
      for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(out[y * 10 + i], c.rgba[i], c.tolerance) << "row " << y << " sample " << i;
      EXPECT_EQ(out[y * 10 + 8], 0xEE);  // the gap between rows is left alone
    }
    if (*c.trace) {
      EXPECT_NE(Traces().find(c.trace), std::string::npos) << Traces();
    } else {
      EXPECT_EQ(Traces(), "");
    }
  }
}

// The named part is used in place of any profile of the image's own. A lost part falls back to the
// plain conversion with a trace, so full K turns black. The CMYK part is fetched only once in this
// test.
TEST_F(Profiles, AProfilePartTakesThePlaceOfTheImagesOwn) {
  const Bytes black = {0, 0, 0, 255};  // white through the part, which ignores K
  Bytes out(4);
  ASSERT_TRUE(cache_.TransformImageWithPartToSrgb("/p/cmyk.icc", {4, false}, black.data(), 4, 1, 1,
                                                  out.data(), 4));
  EXPECT_GE(out[0], 250);
  EXPECT_EQ(Traces(), "");
  ASSERT_TRUE(cache_.TransformImageWithPartToSrgb("/p/lost.icc", {4, false}, black.data(), 4, 1, 1,
                                                  out.data(), 4));
  EXPECT_EQ(out, (Bytes{0, 0, 0, 255}));
  EXPECT_NE(Traces().find("/p/lost.icc is missing"), std::string::npos) << Traces();
  EXPECT_EQ(gFetches["/p/cmyk.icc"], 1);
}

// An image record of one CMYK pixel, the profile (when given) after the pixels.
Bytes CmykRecord(const Bytes& pixel, const Bytes& profile) {
  // A 512-byte header: the four tag bytes, the width and height at bytes 8 and 10, the bytes per
  // pixel at 16 and the colour model at 17. The pixel bytes follow the header.
  Bytes record(512, 0);
  std::memcpy(record.data(), "TITN", 4);
  record[8] = record[10] = 1;  // 1 x 1
  record[16] = 4;              // bytes a pixel
  record[17] = 2;              // CMYK
  record.insert(record.end(), pixel.begin(), pixel.end());
  if (!profile.empty()) {
    record[23] = 2;
    // The profile's offset and size are written big-endian at bytes 24 and 28. After one 4-byte
    // pixel the offset is 516, which is stored as 0, 0, 2, 4.
    const auto offset = static_cast<uint32_t>(record.size());
    const auto size = static_cast<uint32_t>(profile.size());
    for (int i = 0; i < 4; ++i) {
      record[24 + i] = static_cast<uint8_t>(offset >> (24 - 8 * i));
      record[28 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    }
    record.insert(record.end(), profile.begin(), profile.end());
  }
  return record;
}

// The surface is flushed before its memory is read. The first pixel's 32 bits are read in native
// order, and the mask drops the top byte, keeping only the colour.
uint32_t PixelOf(const ImagePtr& image) {
  cairo_surface_flush(image->surface);
  uint32_t pixel = 0;
  std::memcpy(&pixel, cairo_image_surface_get_data(image->surface), 4);
  return pixel & 0xFFFFFF;
}

TEST_F(Profiles, ImageSurfacesTakeTheirColoursThroughTheProfiles) {
  const Bytes black = {0, 0, 0, 255};  // full K: white through the test's CMYK profile
  const struct {
    const char* name;
    Bytes record;
    bool withCache;
    const char* profilePart;
    uint32_t rgb;
  } cases[] = {
      {"embedded profile", CmykRecord(black, CmykProfile()), true, "", 0xFFFFFF},
      {"no cache: plain", CmykRecord(black, CmykProfile()), false, "", 0x000000},
      {"no profile: plain", CmykRecord(black, {}), true, "", 0x000000},
      {"a profile part in its place", CmykRecord(black, {}), true, "/p/cmyk.icc", 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagePtr image = SurfaceFromImageRecord(c.record.data(), c.record.size(),
                                                  c.withCache ? &cache_ : nullptr, c.profilePart);
    ASSERT_TRUE(image);
    const uint32_t got = PixelOf(image);
    // Each of the three colour bytes is compared on its own, within 4 units.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(c.rgb >> shift & 0xFF),
                  4);
  }
}

// Five colour channels with no profile have no plain conversion. An sRGB profile does not fit them
// either. In both cases the call fails and writes nothing.
TEST_F(Profiles, ImagesWithoutAnyConversionAreRefusedUntouched) {
  const Bytes in(16, 0);
  Bytes out(8, 0xEE);
  EXPECT_FALSE(cache_.TransformImageToSrgb({}, {5, false}, in.data(), 10, 2, 1, out.data(), 8));
  EXPECT_FALSE(
      cache_.TransformImageToSrgb(SrgbProfile(), {5, false}, in.data(), 10, 2, 1, out.data(), 8));
  EXPECT_EQ(out, Bytes(8, 0xEE));
}

// Models 9, 10 and 13 count one channel as alpha, so 4 channels under model 9 give 3 colours plus
// alpha. Any channel count that does not fit its model is refused, as is model 7.
TEST(ImageRecordLayouts, ModelsAndChannelCounts) {
  const struct {
    uint8_t model, channels;
    std::optional<std::pair<int, bool>> layout;
  } cases[] = {
      {0, 1, {{1, false}}}, {1, 3, {{3, false}}},  {2, 4, {{4, false}}}, {5, 6, {{6, false}}},
      {9, 4, {{3, true}}},  {10, 5, {{4, true}}},  {13, 9, {{8, true}}}, {0, 3, std::nullopt},
      {9, 3, std::nullopt}, {13, 1, std::nullopt}, {5, 9, std::nullopt}, {7, 3, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<PixelLayout> got = ImageRecordLayout(c.model, c.channels);
    ASSERT_EQ(got.has_value(), c.layout.has_value()) << int(c.model) << "/" << int(c.channels);
    if (got) {
      EXPECT_EQ(got->colors, c.layout->first);
      EXPECT_EQ(got->alpha, c.layout->second);
    }
  }
}

}  // namespace
}  // namespace kx::maker
