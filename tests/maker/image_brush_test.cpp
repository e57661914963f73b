// Image and visual brushes: image records turned into surfaces, images fetched once a page
// within a memory budget, and brushes drawn with their Viewbox, Viewport, TileMode, units,
// resolution and opacity as fills, strokes and masks; an image that fails leaves its fill out.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "font_cache.h"
#include "image_cache.h"
#include "image_surface.h"
#include "markup_events.h"
#include "page_builder.h"

namespace kx::maker {
namespace {

using test::FeedMarkup;
using test::Page;

// A record as the rip filter makes it: header, pixels, then the profile bytes if any.
std::vector<uint8_t> Record(int width, int height, int channels, int model,
                            const std::vector<uint8_t>& pixels, double dpi = 96,
                            std::size_t profile = 0) {
  std::vector<uint8_t> r(kImageRecordHeaderBytes);
  std::memcpy(r.data(), "TITN", 4);
  r[4] = 6, r[6] = 28;
  r[8] = static_cast<uint8_t>(width), r[9] = static_cast<uint8_t>(width >> 8);
  r[10] = static_cast<uint8_t>(height), r[11] = static_cast<uint8_t>(height >> 8);
  const unsigned whole = static_cast<unsigned>(dpi);
  const unsigned fraction = static_cast<unsigned>((dpi - whole) * 65536);
  for (int i : {0, 1}) {
    r[12 + 2 * i] = static_cast<uint8_t>(whole), r[13 + 2 * i] = static_cast<uint8_t>(whole >> 8);
    r[32 + 2 * i] = static_cast<uint8_t>(fraction);
    r[33 + 2 * i] = static_cast<uint8_t>(fraction >> 8);
  }
  r[16] = static_cast<uint8_t>(channels), r[17] = static_cast<uint8_t>(model);
  r[20] = 1, r[21] = '1';
  r.insert(r.end(), pixels.begin(), pixels.end());
  if (profile) {
    const uint32_t offset = static_cast<uint32_t>(r.size());
    r[23] = 2;
    for (int i = 0; i < 4; ++i) {
      r[24 + i] = static_cast<uint8_t>(offset >> (24 - 8 * i));
      r[28 + i] = static_cast<uint8_t>(profile >> (24 - 8 * i));
    }
    r.resize(r.size() + profile, 0x55);
  }
  return r;
}

// The pixel (x, y) of a surface as 0xAARRGGBB, unpremultiplied (alpha 255 for RGB24).
uint32_t PixelOf(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const uint8_t* row = cairo_image_surface_get_data(s) +
                       static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
  uint32_t p;
  std::memcpy(&p, row + 4 * x, 4);
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) return p | 0xFF000000u;
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  auto un = [&](int shift) { return ((p >> shift & 0xFF) * 255 + a / 2) / a; };
  return a << 24 | un(16) << 16 | un(8) << 8 | un(0);
}

TEST(ImageRecordSurface, EachColourModelAsRgbWithAlpha) {
  struct Case {
    const char* what;
    int channels, model;
    std::vector<uint8_t> pixel;
    uint32_t expected;
  };
  const Case cases[] = {
      {"gray", 1, 0, {0x80}, 0xFF808080},
      {"RGB", 3, 1, {1, 2, 3}, 0xFF010203},
      {"CMYK cyan", 4, 2, {255, 0, 0, 0}, 0xFF00FFFF},
      {"CMYK half black", 4, 2, {0, 0, 0, 128}, 0xFF7F7F7F},
      {"RGBA", 4, 9, {255, 0, 0, 128}, 0x80FF0000},
      {"RGBA clear", 4, 9, {9, 9, 9, 0}, 0},
      {"CMYK alpha", 5, 10, {0, 255, 0, 0, 255}, 0xFFFF00FF},
      {"3 channels", 3, 5, {10, 20, 30}, 0xFF0A141E},
      {"3 channels alpha", 4, 13, {10, 20, 30, 255}, 0xFF0A141E},
      {"8 channels: CMYK of the first four", 8, 5, {0, 0, 255, 0, 7, 7, 7, 7}, 0xFFFFFF00},
      // A CMYK model with fewer channels than CMYK's: read by the count, never past the pixel.
      {"CMYK model, one channel", 1, 2, {0x80}, 0xFF808080},
      {"CMYK model, three channels", 3, 2, {1, 2, 3}, 0xFF010203},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> record = Record(1, 1, c.channels, c.model, c.pixel);
    const ImagePtr image = SurfaceFromImageRecord(record.data(), record.size());
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(PixelOf(image->surface, 0, 0), c.expected) << c.what;
  }
}

TEST(ImageRecordSurface, HeaderResolutionRowsAndRefusals) {
  // Two rows of two pixels, no gap between rows; 300.5 dpi across, as the header states.
  std::vector<uint8_t> record =
      Record(2, 2, 3, 1, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}, 300.5, 100);
  const std::optional<ImageRecordInfo> info = ReadImageRecordHeader(record.data(), record.size());
  ASSERT_TRUE(info);
  EXPECT_DOUBLE_EQ(info->dpiX, 300.5);
  EXPECT_EQ(info->profileOffset, 524u);
  EXPECT_EQ(info->profileSize, 100u);
  const ImagePtr image = SurfaceFromImageRecord(record.data(), record.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 2);
  EXPECT_EQ(PixelOf(image->surface, 0, 1), 0xFF030303u);
  EXPECT_EQ(PixelOf(image->surface, 1, 1), 0xFF040404u);

  // 0 dpi means none stated: 96.
  const std::vector<uint8_t> unstated = Record(1, 1, 1, 0, {0}, 0);
  EXPECT_DOUBLE_EQ(ReadImageRecordHeader(unstated.data(), unstated.size())->dpiX, 96);

  // A profile reaching past the record's end is not taken; the pixels still are.
  std::vector<uint8_t> cut = record;
  cut.resize(cut.size() - 1);
  EXPECT_EQ(ReadImageRecordHeader(cut.data(), cut.size())->profileSize, 0u);

  std::vector<uint8_t> wrongMagic = Record(1, 1, 1, 0, {0});
  wrongMagic[0] = 'X';
  std::vector<uint8_t> noWidth = Record(0, 1, 1, 0, {});
  const std::vector<uint8_t> refused[] = {
      wrongMagic, noWidth, std::vector<uint8_t>(record.begin(), record.begin() + 520),  // short
      Record(1, 1, 1, 9, {0}),  // an alpha model with one channel
  };
  for (const std::vector<uint8_t>& r : refused)
    EXPECT_FALSE(SurfaceFromImageRecord(r.data(), r.size())) << &r - refused;
}

// Image parts of a test page, handed out as the rip filter's GetXPSImageData would: the
// IFixedPage the converter passes back is this table.
struct FakeImages {
  std::map<std::string, std::vector<uint8_t>> parts;
  std::map<std::string, int> asked;

  IFixedPage* Page() { return reinterpret_cast<IFixedPage*>(this); }
  static BOOL Fetch(KxAllocate allocate, KxRelease, IFixedPage* page, const char* uri, void*, void*,
                    BYTE** buffer) {
    auto* self = reinterpret_cast<FakeImages*>(page);
    *buffer = nullptr;
    ++self->asked[uri];
    const auto it = self->parts.find(uri);
    if (it == self->parts.end()) return FALSE;
    auto* out = static_cast<BYTE*>(allocate(static_cast<DWORD>(it->second.size())));
    if (!out) return FALSE;
    std::memcpy(out, it->second.data(), it->second.size());
    *buffer = out;
    return TRUE;
  }
};

TEST(ImageCache, FetchesOnceWithinTheBudget) {
  FakeImages images;
  images.parts["/a.png"] = Record(2, 1, 3, 1, {1, 2, 3, 4, 5, 6});
  ImageCache cache(images.Page(), &FakeImages::Fetch);
  EXPECT_TRUE(cache.Image("/a.png"));
  EXPECT_TRUE(cache.Image("{ColorConvertedBitmap /a.png /p.icc}"));
  EXPECT_FALSE(cache.Image("/missing.png"));
  EXPECT_FALSE(cache.Image("/missing.png"));
  EXPECT_EQ(images.asked["/a.png"], 1);
  EXPECT_EQ(images.asked["/missing.png"], 1);

  // What is left of the page's budget bounds the next record: its allocation is refused.
  ASSERT_TRUE(cache.Reserve(ImageCache::kMaxPixels - 2 - 1));
  images.parts["/b.png"] = Record(2, 1, 1, 0, {0, 0});
  EXPECT_FALSE(cache.Image("/b.png"));
  EXPECT_FALSE(cache.Reserve(2));
  EXPECT_TRUE(cache.Reserve(1));
}

// A page rendered at 96 dpi into an RGB surface (white paper), read back as 0xRRGGBB.
struct Picture {
  int width = 96, height = 96;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture Draw(FakeImages* images, const std::string& body, int width = 96, int height = 96,
             FontCache* fonts = nullptr) {
  PageDevice device;
  device.set = true;
  device.mediaWidth = width * 25400 / 96;
  device.mediaHeight = height * 25400 / 96;
  device.resolutionX = device.resolutionY = 96;
  PageBuilder page(device);
  ImageCache cache(images ? images->Page() : nullptr, images ? &FakeImages::Fetch : nullptr);
  page.SetImages(&cache);
  page.SetFonts(fonts);
  const std::string size =
      "Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) + "\"";
  EXPECT_TRUE(FeedMarkup(page, Page(body, size))) << page.error();
  Picture picture;
  picture.width = width, picture.height = height;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  RenderBand(page.list(), cr, 0, height);
  cairo_destroy(cr);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels.push_back(PixelOf(surface, x, y) & 0xFFFFFF);
  cairo_surface_destroy(surface);
  return picture;
}

// Near enough, channel by channel (filtering blends a little across pixel edges).
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 10) {
  for (int shift : {0, 8, 16}) {
    const int a = actual >> shift & 0xFF, e = expected >> shift & 0xFF;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
  }
  return ::testing::AssertionSuccess();
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0,
                   kPaper = 0xFFFFFF;

// 16 × 16 pixels in four blocks: red, green over blue, black.
FakeImages Quadrants(double dpi = 96) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kBlack);
      pixels.insert(pixels.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c)});
    }
  FakeImages images;
  images.parts["/q.png"] = Record(16, 16, 3, 1, pixels, dpi);
  return images;
}

std::string Fill(const std::string& brush, const std::string& data = "M 0,0 H 96 V 96 H 0 Z") {
  return "<Path Data=\"" + data + "\"><Path.Fill>" + brush + "</Path.Fill></Path>";
}

TEST(ImageBrush, ViewboxOntoViewportInEveryTileMode) {
  // The image's blocks land 20 units square each on the viewport at 8,8 (40 × 40); samples at
  // the middle of each block of the prime tile and of its neighbours to the right and below.
  struct Case {
    const char* mode;
    double dpi;
    const char* viewbox;
    uint32_t prime[4];  // top-left, top-right, bottom-left, bottom-right
    uint32_t right[2];  // top-left and top-right of the tile to the right
    uint32_t below[2];  // top-left and bottom-left of the tile below
  };
  const Case cases[] = {
      {"None", 96, "0,0,16,16", {kRed, kGreen, kBlue, kBlack}, {kPaper, kPaper}, {kPaper, kPaper}},
      {"Tile", 96, "0,0,16,16", {kRed, kGreen, kBlue, kBlack}, {kRed, kGreen}, {kRed, kBlue}},
      {"FlipX", 96, "0,0,16,16", {kRed, kGreen, kBlue, kBlack}, {kGreen, kRed}, {kRed, kBlue}},
      {"FlipY", 96, "0,0,16,16", {kRed, kGreen, kBlue, kBlack}, {kRed, kGreen}, {kBlue, kRed}},
      {"FlipXY", 96, "0,0,16,16", {kRed, kGreen, kBlue, kBlack}, {kGreen, kRed}, {kBlue, kRed}},
      // At 48 dpi the image is 32 units wide: the same picture from the whole of it.
      {"Tile", 48, "0,0,32,32", {kRed, kGreen, kBlue, kBlack}, {kRed, kGreen}, {kRed, kBlue}},
      // The viewbox of the top-left block alone, tiled: red everywhere.
      {"Tile", 96, "0,0,8,8", {kRed, kRed, kRed, kRed}, {kRed, kRed}, {kRed, kRed}},
  };
  for (const Case& c : cases) {
    FakeImages images = Quadrants(c.dpi);
    const Picture p =
        Draw(&images, Fill(std::string("<ImageBrush ImageSource=\"/q.png\" Viewbox=\"") +
                           c.viewbox + "\" Viewport=\"8,8,40,40\" TileMode=\"" + c.mode +
                           "\" ViewboxUnits=\"Absolute\"/>"));
    const std::string what = std::string(c.mode) + " " + c.viewbox;
    EXPECT_TRUE(Near(p.At(18, 18), c.prime[0])) << what;
    EXPECT_TRUE(Near(p.At(38, 18), c.prime[1])) << what;
    EXPECT_TRUE(Near(p.At(18, 38), c.prime[2])) << what;
    EXPECT_TRUE(Near(p.At(38, 38), c.prime[3])) << what;
    EXPECT_TRUE(Near(p.At(58, 18), c.right[0])) << what;
    EXPECT_TRUE(Near(p.At(78, 18), c.right[1])) << what;
    EXPECT_TRUE(Near(p.At(18, 58), c.below[0])) << what;
    EXPECT_TRUE(Near(p.At(18, 78), c.below[1])) << what;
  }
}

TEST(ImageBrush, TransformOpacityUnitsStrokeAndMask) {
  struct Sample {
    int x, y;
    uint32_t colour;
  };
  struct Case {
    const char* what;
    std::string body;
    std::vector<Sample> samples;
  };
  const std::string q = "<ImageBrush ImageSource=\"/q.png\" Viewbox=\"0,0,16,16\" ";
  const Case cases[] = {
      {"the transform moves the viewport: prime tile at 48,48",
       Fill(q + "Viewport=\"0,0,40,40\" Transform=\"1,0,0,1,48,48\"/>"),
       {{58, 58, kRed}, {78, 78, kBlack}, {20, 20, kPaper}}},
      {"a viewbox reaching beyond the image: only the image is painted",
       Fill("<ImageBrush ImageSource=\"/q.png\" Viewbox=\"0,0,32,32\" Viewport=\"0,0,96,96\"/>"),
       {{12, 12, kRed}, {36, 36, kBlack}, {72, 12, kPaper}, {72, 72, kPaper}}},
      {"opacity blends with the paper",
       Fill(q + "Viewport=\"0,0,96,96\" Opacity=\"0.5\"/>"),
       {{24, 24, 0xFF8080}}},
      {"a relative viewport lies on the element's bounding box, 48,0 to 96,48",
       Fill("<ImageBrush ImageSource=\"/q.png\" Viewbox=\"0,0,1,1\""
            " ViewboxUnits=\"RelativeToBoundingBox\" Viewport=\"0,0,1,1\""
            " ViewportUnits=\"RelativeToBoundingBox\"/>",
            "M 48,0 H 96 V 48 H 48 Z"),
       {{60, 12, kRed}, {84, 36, kBlack}, {24, 24, kPaper}}},
      {"a stroke takes the image's colours where it runs",
       "<Path Data=\"M 0,24 H 96\" StrokeThickness=\"8\"><Path.Stroke>" + q +
           "Viewport=\"0,0,96,96\" TileMode=\"None\"/></Path.Stroke></Path>",
       {{24, 24, kRed}, {72, 24, kGreen}, {24, 60, kPaper}}},
      {"a mask of a transparent left and an opaque right column",
       "<Path Data=\"M 0,0 H 96 V 96 H 0 Z\" Fill=\"#0000FF\"><Path.OpacityMask>"
       "<ImageBrush ImageSource=\"/m.png\" Viewbox=\"0,0,2,1\" Viewport=\"0,0,96,96\"/>"
       "</Path.OpacityMask></Path>",
       {{12, 48, kPaper}, {84, 48, kBlue}}},
  };
  FakeImages images = Quadrants();
  images.parts["/m.png"] = Record(2, 1, 4, 9, {0, 0, 0, 0, 0, 0, 0, 255});
  for (const Case& c : cases) {
    const Picture p = Draw(&images, c.body);
    for (const Sample& s : c.samples)
      EXPECT_TRUE(Near(p.At(s.x, s.y), s.colour, 4)) << c.what << " at " << s.x << "," << s.y;
  }
}

// The font function of the Glyphs case: DejaVu Sans for any part, when it is installed.
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
BOOL SystemFont(KxAllocate allocate, KxRelease, IFixedPage*, const char*, void*, void*,
                BYTE** buffer, DWORD* size) {
  std::ifstream in(kFontFile, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  *buffer =
      bytes.empty() ? nullptr : static_cast<BYTE*>(allocate(static_cast<DWORD>(bytes.size())));
  if (!*buffer) return FALSE;
  std::memcpy(*buffer, bytes.data(), bytes.size());
  *size = static_cast<DWORD>(bytes.size());
  return TRUE;
}

TEST(ImageBrush, FillsGlyphs) {
  if (!std::ifstream(kFontFile))
    GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
  FakeImages images = Quadrants();
  FontCache fonts(nullptr, &SystemFont);
  // An "H" 96 units high: its stems take the image's colours, the gap between them stays paper.
  const Picture p = Draw(&images,
                         "<Glyphs FontUri=\"/f.ttf\" FontRenderingEmSize=\"96\" OriginX=\"0\""
                         " OriginY=\"90\" UnicodeString=\"H\"><Glyphs.Fill><ImageBrush"
                         " ImageSource=\"/q.png\" Viewbox=\"0,0,16,16\" Viewport=\"0,0,96,96\"/>"
                         "</Glyphs.Fill></Glyphs>",
                         96, 96, &fonts);
  EXPECT_TRUE(Near(p.At(14, 30), kRed));
  EXPECT_TRUE(Near(p.At(14, 80), kBlue));
  EXPECT_TRUE(Near(p.At(58, 30), kGreen));
  EXPECT_TRUE(Near(p.At(58, 80), kBlack));
  EXPECT_EQ(p.At(35, 30), kPaper);
}

TEST(ImageBrush, AnImageThatFailsLeavesItsFillOutAndThePagePrints) {
  FakeImages images = Quadrants();
  images.parts["/broken.png"] = {'n', 'o', 't'};
  for (const char* source : {"/missing.png", "/broken.png"}) {
    const Picture p = Draw(&images, Fill(std::string("<ImageBrush ImageSource=\"") + source +
                                         "\" Viewbox=\"0,0,16,16\" Viewport=\"0,0,96,96\"/>") +
                                        "<Path Data=\"M 0,0 H 10 V 10 H 0 Z\" Fill=\"#000000\"/>");
    EXPECT_EQ(p.At(5, 5), kBlack) << source;
    EXPECT_EQ(p.At(48, 48), kPaper) << source;
  }
  // Without any image function at all, likewise.
  const Picture p = Draw(
      nullptr,
      Fill("<ImageBrush ImageSource=\"/q.png\" Viewbox=\"0,0,16,16\" Viewport=\"0,0,96,96\"/>"));
  EXPECT_EQ(p.At(48, 48), kPaper);
}

// A visual of two squares, red and blue, 10 units each side by side.
const std::string kTwoSquares =
    "<Canvas><Path Data=\"M 0,0 H 10 V 10 H 0 Z\" Fill=\"#FF0000\"/>"
    "<Path Data=\"M 10,0 H 20 V 10 H 10 Z\" Fill=\"#0000FF\"/></Canvas>";

TEST(VisualBrush, InlineOrFromResourcesTiledAndFlipped) {
  struct Case {
    const char* what;
    std::string body;
    uint32_t atTiles[4];  // middles of the four halves along the first row of tiles
    uint32_t below;       // the first half of the tile below the prime one
  };
  const std::string brush = " Viewbox=\"0,0,20,10\" Viewport=\"0,0,48,24\"";
  const Case cases[] = {
      {"inline, tiled",
       Fill("<VisualBrush TileMode=\"Tile\"" + brush + "><VisualBrush.Visual>" + kTwoSquares +
            "</VisualBrush.Visual></VisualBrush>"),
       {kRed, kBlue, kRed, kBlue},
       kRed},
      {"resource, flipped across",
       "<FixedPage.Resources><ResourceDictionary>"
       "<Path x:Key=\"v\" Data=\"M 0,0 H 10 V 10 H 0 Z\" Fill=\"#FF0000\"/>"
       "</ResourceDictionary></FixedPage.Resources>" +
           Fill("<VisualBrush TileMode=\"FlipX\" Visual=\"{StaticResource v}\""
                " Viewbox=\"0,0,20,10\" Viewport=\"0,0,48,24\"/>"),
       {kRed, kPaper, kPaper, kRed},
       kRed},
      {"inline, one tile",
       Fill("<VisualBrush" + brush + "><VisualBrush.Visual>" + kTwoSquares +
            "</VisualBrush.Visual></VisualBrush>"),
       {kRed, kBlue, kPaper, kPaper},
       kPaper},
  };
  for (const Case& c : cases) {
    const Picture p = Draw(nullptr, c.body);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(p.At(12 + 24 * i, 12), c.atTiles[i])) << c.what << " half " << i;
    EXPECT_TRUE(Near(p.At(12, 36), c.below)) << c.what << " below";
  }
}

}  // namespace
}  // namespace kx::maker
