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

// A page rendered at 96 dpi (or `dpi`) into an RGB surface (white paper), read back as
// 0xRRGGBB.
struct Picture {
  int width = 96, height = 96;
  std::size_t ops = 0;  // drawing operations of the page
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture Draw(FakeImages* images, const std::string& body, int width = 96, int height = 96,
             FontCache* fonts = nullptr, int dpi = 96) {
  PageDevice device;
  device.set = true;
  device.mediaWidth = width * 25400 / 96;
  device.mediaHeight = height * 25400 / 96;
  device.resolutionX = device.resolutionY = dpi;
  PageBuilder page(device);
  ImageCache cache(images ? images->Page() : nullptr, images ? &FakeImages::Fetch : nullptr);
  page.SetImages(&cache);
  page.SetFonts(fonts);
  const std::string size =
      "Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) + "\"";
  EXPECT_TRUE(FeedMarkup(page, Page(body, size))) << page.error();
  Picture picture;
  picture.ops = page.list().ops.size();
  width = width * dpi / 96, height = height * dpi / 96;
  picture.width = width, picture.height = height;
  picture.pixels = test::RenderPixels(page.list(), width, height);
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

// A visual whose left half (of 20 × 20 units) is black.
const std::string kHalfBlack = "<Path Data=\"M 0,0 H 10 V 20 H 0 Z\" Fill=\"#000000\"/>";

std::string VisualBrush(const std::string& attributes, const std::string& visual = kHalfBlack) {
  return "<VisualBrush Viewbox=\"0,0,20,20\" " + attributes + "><VisualBrush.Visual>" + visual +
         "</VisualBrush.Visual></VisualBrush>";
}

TEST(VisualBrush, DrawnAtTheResolutionOfTheWholeMatrix) {
  // Each case draws the visual 80 pixels square (4 pixels a unit): its edge stays sharp, black
  // up to pixel 39, paper from pixel 40, as if drawn directly. Each is drawn once as it is (one
  // tile: the visual's own shapes) and once tiled (a tile at the resolution of its place).
  struct Case {
    const char* what;
    std::string body;
    int dpi = 96;
    bool across = true;  // the edge runs down the page (else across it)
    bool tiled = true;
  };
  const std::string square = "M 0,0 H 20 V 20 H 0 Z";
  const std::string viewport = "Viewport=\"0,0,20,20\"";
  const std::string scaled = "RenderTransform=\"4,0,0,4,0,0\"";
  auto path = [&](const std::string& attributes, const std::string& brush) {
    return "<Path Data=\"" + square + "\" " + attributes + "><Path.Fill>" + brush +
           "</Path.Fill></Path>";
  };
  const Case cases[] = {
      {"the element's RenderTransform", path(scaled, VisualBrush(viewport))},
      {"a canvas above the element",
       "<Canvas RenderTransform=\"2,0,0,2,0,0\">" +
           path("RenderTransform=\"2,0,0,2,0,0\"", VisualBrush(viewport)) + "</Canvas>"},
      {"the brush's Transform",
       Fill(VisualBrush(viewport + " Transform=\"4,0,0,4,0,0\""), "M 0,0 H 80 V 80 H 0 Z")},
      {"the element turned a quarter",
       path("RenderTransform=\"0,4,-4,0,80,0\"", VisualBrush(viewport)), 96, false},
      {"the page's resolution", path("", VisualBrush(viewport)), 384},
      {"a relative viewport",
       path(scaled, VisualBrush("Viewport=\"0,0,1,1\" ViewportUnits=\"RelativeToBoundingBox\""))},
      {"a visual brush inside the visual",
       path(scaled, VisualBrush(viewport, path("", VisualBrush(viewport))))},
      // Its visual 25000 pixels wide, a tile would be 4096 at most: drawn as the visual's own
      // shapes instead.
      {"a viewport far larger than the element",
       Fill(VisualBrush("Viewport=\"-4960,0,10000,10000\"")), 96, true, false},
  };
  for (const Case& c : cases) {
    for (const bool tiled : {false, true}) {
      if (tiled && !c.tiled) continue;
      std::string body = c.body;
      for (std::size_t at = 0; tiled && (at = body.find("<VisualBrush ", at)) != std::string::npos;)
        body.insert(at += 13, "TileMode=\"Tile\" ");
      const Picture p = Draw(nullptr, body, 96, 96, nullptr, c.dpi);
      const int x = c.across ? 39 : 40, y = c.across ? 40 : 39;
      EXPECT_TRUE(Near(p.At(x, y), kBlack, 4)) << c.what << (tiled ? ", tiled" : "");
      EXPECT_TRUE(Near(p.At(c.across ? 40 : x, c.across ? y : 40), kPaper, 4))
          << c.what << (tiled ? ", tiled" : "");
    }
  }
  // Enlarged far beyond any raster, the one tile is a tile all the same, its picture in place.
  const Picture far = Draw(nullptr, Fill(VisualBrush("Viewport=\"-96,0,20000000,1\"")));
  EXPECT_EQ(far.At(20, 0), kBlack);
  EXPECT_EQ(far.At(90, 0), kBlack);
  EXPECT_EQ(far.At(20, 2), kPaper);
  // Tiled, two pixels a unit: every tile as sharp as the first.
  const Picture p = Draw(nullptr,
                         "<Path Data=\"M 0,0 H 48 V 20 H 0 Z\" RenderTransform=\"2,0,0,2,0,0\">"
                         "<Path.Fill>" +
                             VisualBrush(viewport + " TileMode=\"Tile\"") + "</Path.Fill></Path>");
  for (int edge : {20, 60}) {
    EXPECT_TRUE(Near(p.At(edge - 1, 10), kBlack, 4)) << edge;
    EXPECT_TRUE(Near(p.At(edge, 10), kPaper, 4)) << edge;
  }
}

TEST(VisualBrush, RelativeViewboxOnWhatTheVisualPaints) {
  // A red square from 10 to 30 with a black stroke 2 thick (a miter join could reach far
  // beyond, but does not here): its extent is 9 to 31, and the viewbox of it all fills the
  // viewport, four pixels a unit.
  const Picture p = Draw(
      nullptr, Fill("<VisualBrush Viewbox=\"0,0,1,1\" ViewboxUnits=\"RelativeToBoundingBox\""
                    " Viewport=\"0,0,88,88\"><VisualBrush.Visual><Path Data=\"M 10,10 H 30 V 30 "
                    "H 10 Z\" Fill=\"#FF0000\" Stroke=\"#000000\" StrokeThickness=\"2\"/>"
                    "</VisualBrush.Visual></VisualBrush>"));
  EXPECT_TRUE(Near(p.At(2, 44), kBlack, 4));
  EXPECT_TRUE(Near(p.At(44, 44), kRed, 4));
  EXPECT_TRUE(Near(p.At(85, 44), kBlack, 4));
  EXPECT_EQ(p.At(92, 44), kPaper);
}

TEST(VisualBrush, OneTileFillTakesTheElementsOpacityClipAndMask) {
  // The two squares on 0,0 to 80,40 of a square 80 units a side: red on the left, blue on the
  // right, nothing below.
  struct Sample {
    int x, y;
    uint32_t colour;
  };
  struct Case {
    const char* what;
    std::string attributes;
    std::string brushAttributes;
    std::vector<Sample> samples;
    std::string properties = "";
  };
  const Case cases[] = {
      {"as it is", "", "", {{20, 20, kRed}, {60, 20, kBlue}, {20, 60, kPaper}}},
      {"faded with its stroke as one: no red through the stroke",
       "Opacity=\"0.5\" Stroke=\"#000000\" StrokeThickness=\"8\"",
       "",
       {{20, 20, 0xFF8080}, {2, 20, 0x808080}}},
      {"clipped", "Clip=\"M 0,0 H 30 V 96 H 0 Z\"", "", {{20, 20, kRed}, {60, 20, kPaper}}},
      {"masked",
       "",
       "",
       {{20, 20, 0xFF8080}, {60, 20, 0x8080FF}},
       "<Path.OpacityMask><SolidColorBrush Color=\"#80000000\"/></Path.OpacityMask>"},
      {"the brush's opacity", "", " Opacity=\"0.5\"", {{20, 20, 0xFF8080}, {60, 20, 0x8080FF}}},
  };
  for (const Case& c : cases) {
    const Picture p =
        Draw(nullptr, "<Path Data=\"M 0,0 H 80 V 80 H 0 Z\" " + c.attributes + ">" + c.properties +
                          "<Path.Fill><VisualBrush Viewbox=\"0,0,20,10\" Viewport=\"0,0,80,40\"" +
                          c.brushAttributes + "><VisualBrush.Visual>" + kTwoSquares +
                          "</VisualBrush.Visual></VisualBrush></Path.Fill></Path>");
    for (const Sample& s : c.samples)
      EXPECT_TRUE(Near(p.At(s.x, s.y), s.colour, 4)) << c.what << " at " << s.x << "," << s.y;
  }
}

TEST(VisualTiles, SizeFromTheWholeMatrixWithinBounds) {
  struct Case {
    const char* what;
    Rect viewbox, viewport;
    Matrix transform, toDevice;
    int width, height;
  };
  const Rect box{0, 0, 20, 10};
  const Case cases[] = {
      {"one pixel a unit", box, box, {}, {}, 20, 10},
      {"the viewbox onto a larger viewport", box, {0, 0, 80, 40}, {}, {}, 80, 40},
      {"brush and element scales multiply", box, box, Matrix::Scale(2, 2), Matrix::Scale(3, 1), 120,
       20},
      {"a quarter turn: each side its own length", box, box, {}, {0, 2, -5, 0, 0, 0}, 40, 50},
      {"a large viewbox shrunk into a small viewport", {0, 0, 100000, 50000}, box, {}, {}, 20, 10},
      {"a shrinking transform: at least a pixel", box, box, {}, Matrix::Scale(0.001, 0.001), 1, 1},
      {"an enlarging one: at most 4096", box, box, Matrix::Scale(1e3, 1e3), Matrix::Scale(1e3, 1),
       4096, 4096},
  };
  for (const Case& c : cases) {
    TileFill fill;
    fill.visual = std::make_shared<Visual>();
    fill.viewbox = fill.source = c.viewbox;
    fill.viewport = c.viewport;
    const TileSize size = VisualTiles::SizeFor(*Brush::Tile(fill, c.transform, 1), c.toDevice);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
  }
}

TEST(OpacityMask, CanvasRelativeViewportLiesOnTheBoundsOfItsContent) {
  // Masks that fade from transparent at the left of the canvas's content to opaque at its
  // right: the content is blue and reaches from 20 to 120 across (unless moved), so a tenth,
  // half and nine tenths of the way show through that much.
  const std::string fade =
      "<VisualBrush Viewbox=\"0,0,1,1\" Viewport=\"0,0,1,1\""
      " ViewportUnits=\"RelativeToBoundingBox\"><VisualBrush.Visual>"
      "<Path Data=\"M 0,0 H 1 V 1 H 0 Z\"><Path.Fill><LinearGradientBrush StartPoint=\"0,0\""
      " EndPoint=\"1,0\"><LinearGradientBrush.GradientStops>"
      "<GradientStop Color=\"#00000000\" Offset=\"0\"/><GradientStop Color=\"#FF000000\""
      " Offset=\"1\"/></LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill>"
      "</Path></VisualBrush.Visual></VisualBrush>";
  // An image of two pixels, transparent and opaque, stretched: its ramp runs between their
  // middles, from a quarter to three quarters of the way.
  const std::string image =
      "<ImageBrush ImageSource=\"/m.png\" Viewbox=\"0,0,2,1\" Viewport=\"0,0,1,1\""
      " ViewportUnits=\"RelativeToBoundingBox\"/>";
  auto canvas = [](const std::string& attributes, const std::string& mask,
                   const std::string& content) {
    return "<Canvas " + attributes + "><Canvas.OpacityMask>" + mask + "</Canvas.OpacityMask>" +
           content + "</Canvas>";
  };
  const std::string blue = "Fill=\"#0000FF\"";
  const std::string twoPaths = "<Path Data=\"M 20,20 H 80 V 60 H 20 Z\" " + blue +
                               "/><Path Data=\"M 60,40 H 120 V 80 H 60 Z\" " + blue + "/>";
  struct Case {
    const char* what;
    std::string body;
    int left;  // where the content starts; it is 100 wide
    double alpha[3];
  };
  const Case cases[] = {
      {"two paths", canvas("", fade, twoPaths), 20, {0.1, 0.5, 0.9}},
      {"a nested canvas moved within it",
       canvas("", fade,
              "<Path Data=\"M 20,20 H 80 V 60 H 20 Z\" " + blue +
                  "/><Canvas RenderTransform=\"1,0,0,1,60,0\"><Path Data=\"M 0,40 H 60 V 80 H 0 "
                  "Z\" " +
                  blue + "/></Canvas>"),
       20,
       {0.1, 0.5, 0.9}},
      {"an image mask", canvas("", image, twoPaths), 20, {0, 0.5, 1}},
  };
  FakeImages images;
  images.parts["/m.png"] = Record(2, 1, 4, 9, {0, 0, 0, 0, 0, 0, 0, 255});
  for (const Case& c : cases) {
    const Picture p = Draw(&images, c.body, 160, 100);
    for (int i = 0; i < 3; ++i) {
      const int x = c.left + 10 + 40 * i;
      const auto shade = static_cast<uint32_t>(std::lround(255 * (1 - c.alpha[i])));
      EXPECT_TRUE(Near(p.At(x, 50), shade << 16 | shade << 8 | 0xFF, 8)) << c.what << " at " << x;
    }
  }
  // The canvas's own transform takes its content box along: 20 to 120 becomes 50 to 100.
  const Picture p =
      Draw(nullptr, canvas("RenderTransform=\"0.5,0,0,0.5,40,20\"", fade, twoPaths), 160, 100);
  EXPECT_TRUE(Near(p.At(55, 45), 0xE6E6FF, 8));
  EXPECT_TRUE(Near(p.At(75, 45), 0x8080FF, 8));
  EXPECT_TRUE(Near(p.At(95, 45), 0x1A1AFF, 8));
}

TEST(VisualTiles, ATileTheBudgetCannotTakeIsDrawnSmaller) {
  // The half-black visual asked for at 800 × 800 pixels where the budget has room for 100 × 100:
  // drawn at that size, its left half black, rather than left out.
  auto visual = std::make_shared<Visual>();
  DrawOp op;
  auto geometry = std::make_shared<Geometry>();
  ASSERT_TRUE(ParseAbbreviatedGeometry("M 0,0 H 10 V 20 H 0 Z", geometry.get()));
  op.geometry = geometry;
  op.fill = Brush::Solid({0, 0, 0, 1}, 1);
  op.box = {-100, -100, 100, 100};
  visual->list.ops.push_back(op);
  TileFill fill;
  fill.visual = visual;
  fill.viewbox = fill.viewport = fill.source = {0, 0, 20, 20};
  uint64_t charged = 0;
  VisualTiles tiles([&](uint64_t pixels) {
    if (charged + pixels > 100 * 100) return false;
    charged += pixels;
    return true;
  });
  const BrushPtr placed = tiles.Place(Brush::Tile(fill, {}, 1), Matrix::Scale(40, 40));
  ASSERT_TRUE(placed && placed->tile().surface);
  cairo_surface_t* tile = placed->tile().surface->surface;
  EXPECT_EQ(cairo_image_surface_get_width(tile), 100);
  EXPECT_EQ(PixelOf(tile, 49, 50), 0xFF000000u);
  EXPECT_EQ(PixelOf(tile, 50, 50), 0u);
}

TEST(VisualTiles, ManySizesAndDeepNestingStayBounded) {
  // One black visual tiled at 5000 sizes, 1 to 100 pixels by 1 to 50, all from the top-left
  // corner: past the page's number of tiles, the elements take a tile drawn at another size
  // and are painted all the same (only the last ones reach 90,45).
  std::string body =
      "<FixedPage.Resources><ResourceDictionary><VisualBrush x:Key=\"b\" Viewbox=\"0,0,10,10\""
      " TileMode=\"Tile\" Viewport=\"0,0,1,1\" ViewportUnits=\"RelativeToBoundingBox\">"
      "<VisualBrush.Visual>"
      "<Path Data=\"M 0,0 H 10 V 10 H 0 Z\" Fill=\"#000000\"/></VisualBrush.Visual></VisualBrush>"
      "</ResourceDictionary></FixedPage.Resources>";
  for (int i = 0; i < 5000; ++i)
    body += "<Path Data=\"M 0,0 H " + std::to_string(1 + i % 100) + " V " +
            std::to_string(1 + i / 100) + " H 0 Z\" Fill=\"{StaticResource b}\"/>";
  Picture p = Draw(nullptr, body, 128, 64);
  EXPECT_EQ(p.At(90, 45), kBlack);
  EXPECT_EQ(p.At(110, 45), kPaper);

  // Forty visual brushes, each drawing the one before twice at different sizes: without bounds
  // 2^40 tiles; the page is drawn in a moment.
  std::string chain = "<FixedPage.Resources><ResourceDictionary>";
  for (int level = 0; level < 40; ++level) {
    const std::string fill =
        level == 0 ? "#000000" : "{StaticResource v" + std::to_string(level - 1) + "}";
    chain += "<VisualBrush x:Key=\"v" + std::to_string(level) +
             "\" Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"><VisualBrush.Visual><Canvas>"
             "<Path Data=\"M 0,0 H 10 V 10 H 0 Z\" Fill=\"" +
             fill + "\"/><Path Data=\"M 0,0 H 5 V 5 H 0 Z\" RenderTransform=\"1.1,0,0,1.3,0,0\"" +
             " Fill=\"" + fill + "\"/></Canvas></VisualBrush.Visual></VisualBrush>";
  }
  chain += "</ResourceDictionary></FixedPage.Resources>";
  p = Draw(nullptr, chain +
                        "<Path Data=\"M 0,0 H 10 V 10 H 0 Z\" Fill=\"{StaticResource v39}\"/>"
                        "<Path Data=\"M 20,0 H 30 V 10 H 20 Z\" Fill=\"#0000FF\"/>");
  EXPECT_EQ(p.At(25, 5), kBlue);

  // A visual of 2048 shapes filling 200 elements with its one tile: its shapes are copied into
  // the page up to a bound, the later elements take a tile, and every one is painted.
  std::string shapes;
  for (int i = 0; i < 2048; ++i)
    shapes += "<Path Data=\"M 0," + std::to_string(i % 2) + " H 10 V 10 H 0 Z\" Fill=\"#000000\"/>";
  std::string many =
      "<FixedPage.Resources><ResourceDictionary><VisualBrush x:Key=\"m\""
      " Viewbox=\"0,0,10,10\" Viewport=\"0,0,1,1\""
      " ViewportUnits=\"RelativeToBoundingBox\"><VisualBrush.Visual><Canvas>" +
      shapes +
      "</Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>"
      "</FixedPage.Resources>";
  for (int i = 0; i < 200; ++i)
    many += "<Path Data=\"M " + std::to_string(i % 20 * 4) + "," + std::to_string(i / 20 * 4) +
            " h 4 v 4 h -4 Z\" Fill=\"{StaticResource m}\"/>";
  p = Draw(nullptr, many);
  EXPECT_LE(p.ops, PageBuilder::kMaxInlinedOps + 200);
  EXPECT_EQ(p.At(2, 2), kBlack);
  EXPECT_EQ(p.At(78, 38), kBlack);
  EXPECT_EQ(p.At(82, 38), kPaper);
}

}  // namespace
}  // namespace kx::maker
