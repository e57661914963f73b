// Glyphs: the Indices grammar, and runs laid out through the page builder with a real font
// (fetched through the font resource function once per job, kept within a budget and by the part
// a reference reaches), faulty fonts and sizes drawing nothing while the page goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "converter_trace.h"
#include "display_list.h"
#include "fake_parts.h"
#include "font_cache.h"
#include "glyph_indices.h"
#include "glyph_mask.h"
#include "markup_events.h"
#include "page_builder.h"
#include "resource_key.h"

namespace kx::maker {
namespace {

using test::FeedMarkup;
using test::Page;

struct IndicesCase {
  const char* text;
  std::vector<GlyphEntry> expected;
};

GlyphEntry E(int index, std::optional<double> advance = std::nullopt, double u = 0, double v = 0) {
  GlyphEntry e;
  e.index = index;
  e.advance = advance;
  e.uOffset = u;
  e.vOffset = v;
  return e;
}

GlyphEntry Cluster(int units, int glyphs, GlyphEntry e) {
  e.clusterStart = true;
  e.codeUnits = units;
  e.glyphCount = glyphs;
  return e;
}

TEST(Indices, EveryFieldClustersAndDefaults) {
  const IndicesCase cases[] = {
      {"", {}},
      {"12", {E(12)}},
      {"12,50;13", {E(12, 50), E(13)}},
      {",50", {E(-1, 50)}},                          // the cmap's glyph, given advance
      {"5,,10,-20", {E(5, std::nullopt, 10, -20)}},  // empty advance keeps the font's
      {"5,1e1,0.5,2.5,0", {E(5, 10, 0.5, 2.5)}},     // flags are read past
      {";", {E(-1), E(-1)}},                         // two default entries
      {"(2:1)7,30", {Cluster(2, 1, E(7, 30))}},      // a surrogate pair to one glyph
      {"(1:2)7;8", {Cluster(1, 2, E(7)), E(8)}},     // one character, two glyphs
      {"(3)9", {Cluster(3, 1, E(9))}},               // glyph count defaults to 1
      {" ( 2 : 1 ) 7 , 30 ", {Cluster(2, 1, E(7, 30))}},
      {"(99999999999:0)1", {Cluster(kMaxClusterSize, 1, E(1))}},  // cut, at least one glyph
      {"x,50;-3,abc", {E(-1, 50), E(-1)}},  // what does not parse keeps the default
      {"(2:1", {Cluster(2, 1, E(-1))}},     // unclosed cluster: the rest is gone
  };
  for (const IndicesCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<GlyphEntry> got = ParseIndices(c.text, 100);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].clusterStart, c.expected[i].clusterStart) << i;
      EXPECT_EQ(got[i].codeUnits, c.expected[i].codeUnits) << i;
      EXPECT_EQ(got[i].glyphCount, c.expected[i].glyphCount) << i;
      EXPECT_EQ(got[i].index, c.expected[i].index) << i;
      EXPECT_EQ(got[i].advance, c.expected[i].advance) << i;
      EXPECT_EQ(got[i].uOffset, c.expected[i].uOffset) << i;
      EXPECT_EQ(got[i].vOffset, c.expected[i].vOffset) << i;
    }
  }
  EXPECT_EQ(ParseIndices(std::string(10000, ';'), 64).size(), 64u);  // bounded while read
}

// The font resource function of these tests: parts by name, each fetch counted.
std::map<std::string, std::string> gParts;
std::map<std::string, int> gFetches;

BOOL FetchPart(KxAllocate allocate, KxRelease, IFixedPage*, const char* uri, void*, void*,
               BYTE** buffer, DWORD* size) {
  ++gFetches[uri];
  const auto it = gParts.find(uri);
  if (it == gParts.end() || *buffer) return FALSE;
  *buffer = static_cast<BYTE*>(allocate(static_cast<DWORD>(it->second.size())));
  if (!*buffer) return FALSE;
  std::memcpy(*buffer, it->second.data(), it->second.size());
  *size = static_cast<DWORD>(it->second.size());
  return TRUE;
}

// A page 384 units square at 96 dpi built from the given Glyphs with this file's fonts.
struct GlyphsBuilt {
  static PageDevice Device() {
    PageDevice d;
    d.set = true;
    d.mediaWidth = d.mediaHeight = 25400 * 4;
    d.resolutionX = d.resolutionY = 96;
    return d;
  }
  explicit GlyphsBuilt(const std::string& body) {
    builder.SetFonts(&fonts);
    EXPECT_TRUE(FeedMarkup(builder, Page(body, "Width=\"384\" Height=\"384\"")));
  }
  FontCache fonts{nullptr, &FetchPart};
  PageBuilder builder{Device()};
};

class GlyphsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!in) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    gParts.clear();
    gFetches.clear();
    gParts["/f.ttf"] = std::string(std::istreambuf_iterator<char>(in), {});
    gParts["/broken.ttf"] = gParts["/f.ttf"].substr(0, 2000);
  }

  // The device box of each operation of a page of the given Glyphs.
  std::vector<DeviceBox> Boxes(const std::string& body) {
    const GlyphsBuilt page(body);
    EXPECT_TRUE(page.builder.complete());
    std::vector<DeviceBox> boxes;
    for (const DrawOp& op : page.builder.list().ops) boxes.push_back(op.box);
    return boxes;
  }

  static std::string Run(const std::string& attrs, const std::string& font = "/f.ttf",
                         const std::string& em = "20") {
    return "<Glyphs FontUri=\"" + font + "\" FontRenderingEmSize=\"" + em +
           "\" OriginX=\"100\" OriginY=\"100\" Fill=\"#FF000000\" " + attrs + "/>";
  }
};

TEST_F(GlyphsPage, RunsFollowTheirPenAndDirection) {
  const auto ltr = Boxes(Run("UnicodeString=\"HH\""));
  ASSERT_EQ(ltr.size(), 1u);
  EXPECT_GE(ltr[0].x0, 99);   // starts at the origin
  EXPECT_LE(ltr[0].y1, 102);  // above the baseline
  EXPECT_GT(ltr[0].y0, 80);   // capitals of a 20-unit em
  // Right to left: the same glyphs end at the origin.
  const auto rtl = Boxes(Run("UnicodeString=\"HH\" BidiLevel=\"1\""));
  ASSERT_EQ(rtl.size(), 1u);
  EXPECT_LE(rtl[0].x1, 102);
  EXPECT_EQ(rtl[0].x1 - rtl[0].x0, ltr[0].x1 - ltr[0].x0);
  // Explicit advances of 100 (one em each) and a raised second glyph.
  const auto spaced = Boxes(Run("UnicodeString=\"HH\" Indices=\";,100;,,,50\""));
  ASSERT_EQ(spaced.size(), 1u);
  EXPECT_GT(spaced[0].x1, ltr[0].x1 + 15);
  EXPECT_LT(spaced[0].y0, ltr[0].y0 - 8);
  // Sideways: turned, the run goes on along x from the glyphs' tops.
  const auto sideways = Boxes(Run("UnicodeString=\"HH\" IsSideways=\"true\""));
  ASSERT_EQ(sideways.size(), 1u);
  EXPECT_GE(sideways[0].x0, 99);
  EXPECT_LT(sideways[0].y0, 95);
  EXPECT_GT(sideways[0].y1, 105);
  // Simulations widen (bold) and lean (italic) the run.
  const auto bold = Boxes(Run("UnicodeString=\"HH\" StyleSimulations=\"BoldItalicSimulation\""));
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_GT(bold[0].x1, ltr[0].x1 + 2);
  // The same font is fetched once however many runs use it; a face fragment is not sent.
  Boxes(Run("UnicodeString=\"a\"") + Run("UnicodeString=\"b\"") +
        "<Glyphs FontUri=\"/f.ttf#0\" FontRenderingEmSize=\"20\" OriginX=\"0\" OriginY=\"50\" "
        "Fill=\"#F000\" Indices=\"36\"/>");
  EXPECT_EQ(gFetches["/f.ttf"], 6);  // once for each of the six pages so far
}

TEST_F(GlyphsPage, RunsDrawAsTheirEquivalents) {
  const struct {
    const char* attrs;
    const char* same;  // a run drawn the same
  } cases[] = {
      // A cluster's further glyphs without an id repeat its character's glyph.
      {"UnicodeString=\"a\" Indices=\"(1:2);\"", "UnicodeString=\"aa\""},
      {"UnicodeString=\"ab\" Indices=\"(1:3);,0;;(1:1)\"",
       "UnicodeString=\"aaab\" Indices=\";,0\""},
      // Ids beyond the font draw nothing and move the pen by their own advance only.
      {"Indices=\"36;60000;37\"", "Indices=\"36;37\""},
      {"Indices=\"36,60;99999,40;37;4294967295\"", "Indices=\"36,100;37\""},
      {"UnicodeString=\"AB\" Indices=\";65535\"", "UnicodeString=\"A\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs);
    const auto boxes = Boxes(Run(c.attrs));
    const auto same = Boxes(Run(c.same));
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(boxes[0].x0, same[0].x0);
    EXPECT_EQ(boxes[0].x1, same[0].x1);
    EXPECT_EQ(boxes[0].y0, same[0].y0);
    EXPECT_EQ(boxes[0].y1, same[0].y1);
  }
}

// Runs drawn onto a white 384 × 384 surface at 96 dpi: as built (glyphs from their masks where
// that is allowed) and with every run filled as its outlines.
struct DrawnBothWays {
  std::vector<uint8_t> masked, outlined;
  std::size_t maskBytes = 0;  // the face's masks after drawing
};

DrawnBothWays DrawBothWays(const std::string& body) {
  GlyphsBuilt page(body);
  FontCache& fonts = page.fonts;
  const PageBuilder& b = page.builder;
  auto draw = [](const DisplayList& list) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 384, 384);
    cairo_t* cr = cairo_create(surface);
    RenderBand(list, cr, 0, 384);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> pixels(data, data + cairo_image_surface_get_stride(surface) * 384);
    cairo_surface_destroy(surface);
    return pixels;
  };
  DrawnBothWays drawn;
  drawn.masked = draw(b.list());
  drawn.maskBytes = fonts.Face("/f.ttf")->masks().bytes();
  DisplayList outlines = b.list();
  for (DrawOp& op : outlines.ops) op.glyphs = nullptr;
  drawn.outlined = draw(outlines);
  return drawn;
}

TEST_F(GlyphsPage, MasksDrawGlyphsAsTheirOutlinesDo) {
  // With pens on whole pixels (advances of one em of 20 px) a mask differs from the outline
  // only by the rasteriser's rounding; elsewhere a glyph lands within an eighth of a pixel of
  // its outline. Translucent text and very large glyphs are filled as outlines.
  const struct {
    std::string attrs, em;
    bool masks;
    int worst;  // the largest difference of a pixel's coverage allowed
  } cases[] = {
      {"UnicodeString=\"Hag\" Indices=\";,100;,100\"", "20", true, 32},
      {"UnicodeString=\"Hag\" Indices=\";,100;,100\" StyleSimulations=\"BoldItalicSimulation\"",
       "20", true, 32},
      {"UnicodeString=\"Hag\" IsSideways=\"true\"", "20", true, 64},
      {"UnicodeString=\"Hag\" RenderTransform=\"0.8,0.6,-0.6,0.8,0,0\"", "20", true, 64},
      {"UnicodeString=\"Hag\" Fill=\"#80000000\"", "20", false, 0},
      {"UnicodeString=\"H\"", "260", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs + " em " + c.em);
    std::string run = Run(c.attrs, "/f.ttf", c.em);
    if (c.attrs.find("Fill=") != std::string::npos)
      run.replace(run.find("Fill=\"#FF000000\" "), 17, "");
    const DrawnBothWays drawn = DrawBothWays(run);
    EXPECT_EQ(drawn.maskBytes > 0, c.masks);
    ASSERT_EQ(drawn.masked.size(), drawn.outlined.size());
    int worst = 0;
    long ink = 0;
    for (std::size_t i = 0; i < drawn.masked.size(); ++i) {
      worst = std::max(worst, std::abs(drawn.masked[i] - drawn.outlined[i]));
      ink += drawn.outlined[i];
    }
    EXPECT_GT(ink, 255 * 40);
    EXPECT_LE(worst, c.worst);
  }
}

TEST(GlyphMaskCache, KeepsEachMaskOnceWithinItsBudget) {
  Geometry square;
  GeometryBuilder b(&square);
  b.MoveTo({0, 0});
  b.LineTo({1, 0});
  b.LineTo({1, 1});
  b.Close();
  GlyphMaskCache cache;
  const GlyphMask* first = cache.Mask(1, square, 7, Matrix::Scale(10, -10), 1, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Mask(1, square, 7, Matrix::Scale(10, -10), 1, 2), first);
  EXPECT_NE(cache.Mask(1, square, 7, Matrix::Scale(10, -10), 2, 2), first);  // another pen position
  EXPECT_NE(cache.Mask(2, square, 7, Matrix::Scale(10, -10), 1, 2), first);  // another face
  EXPECT_EQ(cache.Mask(1, square, 7, Matrix::Scale(GlyphMaskCache::kMaxEm * 2, 1), 0, 0), nullptr);
  for (int size = 100; size <= 256; size += 4) {  // about 40 MB of masks asked for
    for (int phase = 0; phase < 16; ++phase) {
      ASSERT_NE(cache.Mask(1, square, 1, Matrix::Scale(size, -size), phase / 4, phase % 4),
                nullptr);
      ASSERT_LE(cache.bytes(), GlyphMaskCache::kBudget);
    }
  }
}

TEST_F(GlyphsPage, FaultyFontsAndSizesDrawNothingAndThePageGoesOn) {
  const std::string path = "<Path Data=\"M 0,0 L 5,0 L 5,5 Z\" Fill=\"#F000\"/>";
  for (const std::string& glyphs :
       {Run("UnicodeString=\"H\"", "/broken.ttf"), Run("UnicodeString=\"H\"", "/missing.ttf"),
        Run("UnicodeString=\"H\"", "/f.ttf", "1e300"), Run("UnicodeString=\"H\"", "/f.ttf", "0"),
        Run("UnicodeString=\"H\" Indices=\"999999\""),  // no such glyph
        Run("UnicodeString=\"H\"", "/f.ttf#7")}) {      // no such face
    SCOPED_TRACE(glyphs);
    EXPECT_EQ(Boxes(glyphs + path).size(), 1u);
  }
  EXPECT_EQ(gFetches["/broken.ttf"], 1);
}

// As the rip filter fetches: the reference resolved against the page's name.
BOOL FetchResolved(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                   void* u1, void* u2, BYTE** buffer, DWORD* size) {
  const std::string key = ResourceKey(PageNameOf(page), uri);
  return FetchPart(allocate, release, page, key.c_str(), u1, u2, buffer, size);
}

TEST_F(GlyphsPage, TheJobKeepsFontsAcrossPagesWithinItsBudget) {
  gParts["/g.ttf"] = gParts["/f.ttf"] + "tail";
  const std::size_t f = gParts["/f.ttf"].size(), g = gParts["/g.ttf"].size();
  FontCache fonts(nullptr, &FetchPart, f + g - 1);
  // One page uses both: both stay for the page, over the budget.
  FontFace* first = fonts.Face("/f.ttf");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fonts.Face("/f.ttf#0"), first);
  EXPECT_EQ(fonts.Face("/f.ttf#3"), nullptr);  // no such face; the part is still the same
  ASSERT_NE(fonts.Face("/g.ttf"), nullptr);
  EXPECT_EQ(fonts.Face("/g.ttf"), fonts.Face("/g.ttf"));
  EXPECT_EQ(fonts.bytes(), f + g);
  EXPECT_EQ(gFetches["/f.ttf"], 1);
  // The next page: the least recently used font goes.
  fonts.SetSource(nullptr, &FetchPart);
  EXPECT_EQ(fonts.parts(), 1u);
  EXPECT_EQ(fonts.bytes(), g);  // "/g.ttf" was used last
  ASSERT_NE(fonts.Face("/g.ttf"), nullptr);
  EXPECT_EQ(gFetches["/g.ttf"], 1);
  ASSERT_NE(fonts.Face("/f.ttf"), nullptr);
  EXPECT_EQ(gFetches["/f.ttf"], 2);
  // Missing fonts are asked for once in the job, whatever the page.
  EXPECT_EQ(fonts.Face("/none.ttf"), nullptr);
  fonts.SetSource(nullptr, &FetchPart);
  EXPECT_EQ(fonts.Face("/none.ttf"), nullptr);
  EXPECT_EQ(gFetches["/none.ttf"], 1);
}

TEST_F(GlyphsPage, TheJobKeepsABoundedCountOfParts) {
  SetTraceSink([](std::string_view) {});
  FontCache fonts(nullptr, &FetchPart);
  for (std::size_t i = 0; i <= FontCache::kMaxParts; ++i)
    EXPECT_EQ(fonts.Face("/none-" + std::to_string(i) + ".ttf"), nullptr);
  EXPECT_EQ(fonts.parts(), FontCache::kMaxParts + 1);  // not during the page
  fonts.SetSource(nullptr, &FetchPart);
  EXPECT_EQ(fonts.parts(), FontCache::kMaxParts);
  EXPECT_EQ(fonts.Face("/none-0.ttf"), nullptr);  // the least recent went
  EXPECT_EQ(gFetches["/none-0.ttf"], 2);
  SetTraceSink({});
}

TEST_F(GlyphsPage, RelativeFontReferencesAreKeptByThePartTheyReach) {
  gParts["/d/1/r/f.ttf"] = gParts["/d/2/r/f.ttf"] = gParts["/f.ttf"];
  FontCache fonts;
  const struct {
    const char16_t* page;
    const char* uri;
    const char* part;
    int fetches;
  } uses[] = {
      {u"/D/1/P/1.fpage", "../R/f.ttf", "/d/1/r/f.ttf", 1},
      {u"/D/1/P/2.fpage", "../R/f.ttf", "/d/1/r/f.ttf", 1},
      {u"/D/1/P/3.fpage", "/D/1/R/F.TTF#0", "/d/1/r/f.ttf", 1},
      {u"/D/2/P/1.fpage", "../R/f.ttf", "/d/2/r/f.ttf", 1},  // another document's part
  };
  for (const auto& use : uses) {
    const auto page = MakeComObject<kx::test::FakeFixedPage>(use.page);
    fonts.SetSource(page.Get(), &FetchResolved);
    EXPECT_NE(fonts.Face(use.uri), nullptr) << use.uri;
    EXPECT_EQ(gFetches[use.part], use.fetches) << use.uri;
  }
  EXPECT_EQ(fonts.parts(), 2u);
}

}  // namespace
}  // namespace kx::maker
