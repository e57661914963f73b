// Pages rendered through a recording page sink: pixels where the markup puts them, in each
// output colour space, the same whatever the band height, and failures of the sink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kxmaker_session.h"
#include "markup_events.h"
#include "page_output.h"
#include "pixel_output.h"

namespace kx::maker {
namespace {

using test::FeedMarkup;
using test::Page;

// A converter context whose sink keeps the page in memory.
struct RecordingSink {
  KxConverterContext context{kKxConverterContextMagic, sizeof(KxConverterContext), &kSink, nullptr,
                             nullptr};
  KxRasterFormat format{};
  KxPageRequest request{};
  std::vector<uint8_t> rows;
  bool ended = false;
  int refuseWriteAfter = -1;  // rows written before a write fails
  bool cancelled = false;

  static RecordingSink* Of(KxConverterContext* c) { return reinterpret_cast<RecordingSink*>(c); }
  static int Begin(KxConverterContext* c, const KxPageRequest* request, KxRasterFormat* format) {
    RecordingSink* s = Of(c);
    s->request = *request;
    const uint32_t channels = request->planesCode == 1 ? 1 : request->planesCode == 4 ? 4 : 3;
    const uint32_t width =
        static_cast<uint32_t>(int64_t{request->mediaWidth} * request->resolutionX / 25400);
    const uint32_t height =
        static_cast<uint32_t>(int64_t{request->mediaHeight} * request->resolutionY / 25400);
    *format = s->format = {width, height, channels, width * channels};
    return 1;
  }
  static int Write(KxConverterContext* c, const uint8_t* rows, uint32_t count) {
    RecordingSink* s = Of(c);
    const std::size_t bytes = std::size_t{count} * s->format.bytesPerLine;
    if (s->refuseWriteAfter >= 0 && s->rows.size() / s->format.bytesPerLine + count >
                                        static_cast<std::size_t>(s->refuseWriteAfter))
      return 0;
    s->rows.insert(s->rows.end(), rows, rows + bytes);
    return 1;
  }
  static int End(KxConverterContext* c) { return Of(c)->ended = true; }
  static int Cancelled(KxConverterContext* c) { return Of(c)->cancelled; }
  static constexpr KxPageSink kSink = {Begin, Write, End, Cancelled};

  const uint8_t* At(uint32_t x, uint32_t y) const {
    return &rows[std::size_t{y} * format.bytesPerLine + std::size_t{x} * format.channels];
  }
};

PageDevice Device(int dpi, int planes, int mediaWidth = 25400, int mediaHeight = 25400) {
  PageDevice d;
  d.set = true;
  d.mediaWidth = mediaWidth;
  d.mediaHeight = mediaHeight;
  d.resolutionX = d.resolutionY = dpi;
  d.planesCode = planes;
  return d;
}

const std::string kRedSquare =
    Page("<Path Data=\"M 24,24 L 72,24 L 72,72 L 24,72 Z\" Fill=\"#FFFF0000\"/>");

TEST(RenderPage, ColourGrayAndCmykSamples) {
  struct Case {
    int planes;
    std::vector<uint8_t> red, paper;
  };
  const Case cases[] = {
      {3, {255, 0, 0}, {255, 255, 255}},
      {1, {54, 0, 0}, {255, 0, 0}},  // Rec. 709 luma of red; paper is white
      {4, {0, 255, 255, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PageDevice device = Device(96, c.planes);
    PageBuilder page(device);
    ASSERT_TRUE(FeedMarkup(page, kRedSquare));
    RecordingSink sink;
    ASSERT_TRUE(RenderPage(page, device, &sink.context));
    EXPECT_TRUE(sink.ended);
    ASSERT_EQ(sink.rows.size(), 96u * 96u * sink.format.channels);
    EXPECT_EQ(std::memcmp(sink.At(48, 48), c.red.data(), sink.format.channels), 0) << c.planes;
    EXPECT_EQ(std::memcmp(sink.At(5, 5), c.paper.data(), sink.format.channels), 0) << c.planes;
  }
}

TEST(RenderPage, LandscapePageTurnedOntoPortraitMedia) {
  // A 200 × 100 page with a mark in its top-left corner on 100 × 207 media, three-quarter turn:
  // the page's top edge runs down the media's left edge, its top-left corner at row 200.
  PageDevice turned = Device(96, 3, 26500, 55000);
  turned.rotationCode = 5;
  PageBuilder page(turned);
  ASSERT_TRUE(
      FeedMarkup(page, Page("<Path Data=\"M 0,0 L 20,0 L 20,10 L 0,10 Z\" Fill=\"#FF0000FF\"/>",
                            "Width=\"200\" Height=\"100\"")));
  RecordingSink sink;
  ASSERT_TRUE(RenderPage(page, turned, &sink.context));
  EXPECT_EQ(sink.request.rotation, 270);
  ASSERT_EQ(sink.format.width, 100u);
  ASSERT_EQ(sink.format.height, 207u);  // media a little longer than the page
  EXPECT_EQ(sink.At(5, 190)[2], 255);   // blue near the bottom-left corner
  EXPECT_EQ(sink.At(5, 190)[0], 0);
  EXPECT_EQ(sink.At(50, 190)[0], 255);  // beyond the mark: paper
  EXPECT_EQ(sink.At(5, 10)[0], 255);
}

TEST(RenderBand, BandsOfAnyHeightMakeTheSamePicture) {
  const PageDevice device = Device(150, 3);
  PageBuilder page(device);
  ASSERT_TRUE(FeedMarkup(
      page,
      Page("<Canvas Opacity=\"0.5\" Clip=\"M 10,10 L 90,10 L 90,90 Z\">"
           "<Path Data=\"M 0,0 L 96,96 L 0,96 Z\" Fill=\"#FF00FF00\" Stroke=\"#FF000000\""
           " StrokeThickness=\"3\"/></Canvas>"
           "<Path Data=\"M 48,0 A 40,40 0 1 1 47,0\" Stroke=\"#FFFF0000\" StrokeThickness=\"5\""
           " StrokeDashArray=\"1 1\"/>")));
  const int width = 150, height = 150;
  auto render = [&](int bandRows) {
    std::vector<uint32_t> picture;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, bandRows);
    for (int top = 0; top < height; top += bandRows) {
      const int rows = std::min(bandRows, height - top);
      std::memset(cairo_image_surface_get_data(surface), 0xFF,
                  static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * bandRows);
      cairo_surface_mark_dirty(surface);
      cairo_t* cr = cairo_create(surface);
      RenderBand(page.list(), cr, top, rows);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) picture.push_back(data[y * width + x] & 0xFFFFFF);
    }
    cairo_surface_destroy(surface);
    return picture;
  };
  const std::vector<uint32_t> whole = render(height);
  for (int bandRows : {1, 7, 16, 149}) EXPECT_EQ(render(bandRows), whole) << bandRows;
}

TEST(RenderPage, OnlyWhatTheMarksReachIsDrawnYetThePageIsWhole) {
  // Marks scattered over many bands (a corner square, a stroke at the right edge, a faded,
  // clipped canvas across band edges, glyph-free bare bands in between and at the bottom): the
  // page as written equals the page drawn whole onto one surface and converted in one go, also
  // after a page inked all over.
  const std::string inked =
      Page("<Path Data=\"M 0,0 L 96,0 L 96,960 L 0,960 Z\" Fill=\"#FF123456\"/>",
           "Width=\"96\" Height=\"960\"");
  const std::string markup = Page(
      "<Path Data=\"M 2,2 L 10,2 L 10,10 Z\" Fill=\"#FF0000FF\"/>"
      "<Path Data=\"M 90,300 L 96,420\" Stroke=\"#FF00A000\" StrokeThickness=\"4\"/>"
      "<Canvas Opacity=\"0.5\" Clip=\"M 20,500 L 80,500 L 80,700 L 20,700 Z\">"
      "<Path Data=\"M 0,450 L 96,450 L 96,760 L 0,760 Z\" Fill=\"#FFFF8000\"/></Canvas>",
      "Width=\"96\" Height=\"960\"");
  for (int planes : {1, 3, 4}) {
    const PageDevice device = Device(300, planes, 25400, 254000);
    PageBuilder before(device);
    ASSERT_TRUE(FeedMarkup(before, inked));
    RecordingSink beforeSink;
    ASSERT_TRUE(RenderPage(before, device, &beforeSink.context));
    PageBuilder page(device);
    ASSERT_TRUE(FeedMarkup(page, markup));
    RecordingSink sink;
    ASSERT_TRUE(RenderPage(page, device, &sink.context));
    ASSERT_GT(sink.format.height, 2 * BandRows(sink.format.width, sink.format.height));

    const KxRasterFormat& f = sink.format;
    cairo_surface_t* whole = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(f.width), static_cast<int>(f.height));
    const int stride = cairo_image_surface_get_stride(whole);
    std::memset(cairo_image_surface_get_data(whole), 0xFF, std::size_t(stride) * f.height);
    cairo_surface_mark_dirty(whole);
    cairo_t* cr = cairo_create(whole);
    RenderBand(page.list(), cr, 0, static_cast<int>(f.height));
    cairo_destroy(cr);
    cairo_surface_flush(whole);
    std::vector<uint8_t> expected(std::size_t{f.height} * f.bytesPerLine);
    ConvertRows(cairo_image_surface_get_data(whole), stride, f.width, f.height, f.channels,
                expected.data(), f.bytesPerLine);
    cairo_surface_destroy(whole);
    EXPECT_TRUE(sink.rows == expected) << planes << " planes";
  }
}

TEST(RenderPage, DeeplyNestedFadedCanvasesKeepTheirClipsAndDrawWithinBoundedMemory) {
  // Forty faded canvases around a clipped square draw as the first 32 of them do: deeper ones
  // keep only their clips (the innermost cuts the square at x 48).
  auto nested = [](int faded, int plain) {
    std::string markup;
    for (int i = 0; i < faded; ++i) markup += "<Canvas Opacity=\"0.98\">";
    for (int i = 0; i < plain; ++i) markup += "<Canvas>";
    markup +=
        "<Canvas Clip=\"M 0,0 L 48,0 L 48,96 L 0,96 Z\">"
        "<Path Data=\"M 24,24 L 72,24 L 72,72 L 24,72 Z\" Fill=\"#FF000000\"/></Canvas>";
    for (int i = 0; i < faded + plain; ++i) markup += "</Canvas>";
    return Page(markup);
  };
  auto render = [](const std::string& markup) {
    const PageDevice device = Device(96, 1);
    PageBuilder page(device);
    EXPECT_TRUE(FeedMarkup(page, markup));
    RecordingSink sink;
    EXPECT_TRUE(RenderPage(page, device, &sink.context));
    return sink.rows;
  };
  const std::vector<uint8_t> deep = render(nested(40, 0));
  EXPECT_EQ(deep, render(nested(32, 8)));
  ASSERT_EQ(deep.size(), 96u * 96u);
  EXPECT_LT(deep[48 * 96 + 30], 200);  // faded, not lost
  EXPECT_EQ(deep[48 * 96 + 60], 255);  // beyond the innermost clip
}

TEST(RenderPage, EndsOfASolidStrokeGetTheirOwnCaps) {
  // A horizontal line from x 30 to 70, 20 wide: a square start reaches back to x 20, a
  // triangle end reaches x 80 on the axis only.
  const PageDevice device = Device(96, 1);
  PageBuilder page(device);
  ASSERT_TRUE(FeedMarkup(page, Page("<Path Data=\"M 30,48 L 70,48\" Stroke=\"#FF000000\""
                                    " StrokeThickness=\"20\" StrokeStartLineCap=\"Square\""
                                    " StrokeEndLineCap=\"Triangle\"/>")));
  ASSERT_TRUE(page.list().ops.front().strokeStyle->capShapes);
  RecordingSink sink;
  ASSERT_TRUE(RenderPage(page, device, &sink.context));
  EXPECT_EQ(*sink.At(22, 40), 0);    // inside the square cap, off the axis
  EXPECT_EQ(*sink.At(76, 48), 0);    // inside the triangle, on the axis
  EXPECT_EQ(*sink.At(76, 40), 255);  // beside the triangle's tip: paper
  EXPECT_EQ(*sink.At(18, 48), 255);  // before the square cap
}

TEST(RenderPage, SinkFailuresAndCancellationFailThePage) {
  const PageDevice device = Device(600, 3, 25400, 254000);  // several bands
  PageBuilder page(device);
  ASSERT_TRUE(FeedMarkup(page, kRedSquare));
  RecordingSink refusing;
  refusing.refuseWriteAfter = 100;
  EXPECT_FALSE(RenderPage(page, device, &refusing.context));
  EXPECT_FALSE(refusing.ended);
  RecordingSink cancelled;
  cancelled.cancelled = true;
  EXPECT_FALSE(RenderPage(page, device, &cancelled.context));
  EXPECT_TRUE(cancelled.rows.empty());
}

TEST(ConvertRows, RgbRowsArePacked) {
  // Nine pixels: a white run of eight is copied as a block, the ninth one by one.
  uint32_t pixels[2 * 9];
  for (uint32_t& p : pixels) p = 0xFFFFFFFF;
  pixels[8] = 0x00112233;
  pixels[9] = 0xFF445566;
  uint8_t out[2 * 27 + 1];
  out[54] = 0x5A;  // nothing is written past the rows
  ConvertRows(reinterpret_cast<const uint8_t*>(pixels), 36, 9, 2, 3, out, 27);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[24], 0x11);
  EXPECT_EQ(out[25], 0x22);
  EXPECT_EQ(out[26], 0x33);
  EXPECT_EQ(out[27], 0x44);  // the second row starts right after the first
  EXPECT_EQ(out[29], 0x66);
  EXPECT_EQ(out[53], 255);
  EXPECT_EQ(out[54], 0x5A);
}

TEST(ConvertRows, CmykKeepsBlackInTheBlackPlane) {
  const uint32_t pixels[3] = {0xFF000000, 0xFF808080, 0xFF00FFFF};  // black, gray, cyan
  uint8_t out[12];
  ConvertRows(reinterpret_cast<const uint8_t*>(pixels), 12, 3, 1, 4, out, 12);
  const uint8_t expected[12] = {0, 0, 0, 255, 0, 0, 0, 127, 255, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, expected, 12), 0);
}

}  // namespace
}  // namespace kx::maker
