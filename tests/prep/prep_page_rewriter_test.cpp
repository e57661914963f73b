// The rewritten page: the FixedPage start tag with the scaled size and no boxes, the scaling
// canvas, the resources canvas and the overlays, in their order.
#include "prep_page_rewriter.h"

#include <gtest/gtest.h>

#include <string>

#include "com_apartment_test.h"
#include "drawn_overlay.h"
#include "page_streams.h"
#include "rewrite_page.h"

namespace kx {
namespace {

using test::DrawnOverlay;
using test::StreamPage;

constexpr char kXps[] = "xmlns=\"http://schemas.microsoft.com/xps/2005/06\"";
constexpr char kXaml[] = " xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"";

// Builds an input page of 793.76 by 1122.56 with extra attributes ahead of the namespace; its
// declaration says UTF-8 with a newline, while the rewritten page starts with a lower-case utf-8
// declaration and no newline.
std::string Page(const std::string& attributes, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FixedPage Width=\"793.76\" "
         "Height=\"1122.56\"" +
         attributes + " " + kXps + " xml:lang=\"en-US\">\n" + body + "\n</FixedPage>\n";
}

constexpr char kResources[] =
    "<FixedPage.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FF0000\"/>"
    "</ResourceDictionary></FixedPage.Resources>";
// The content has escaped text and elements closed by separate end tags, to show what the rewriter
// writes back.
constexpr char kContent[] =
    "<Path Data=\"M 0,0 L 10,10\" Fill=\"#FF0000\"/><Glyphs UnicodeString=\"a&amp;b&lt;c\" "
    "OriginX=\"1\"></Glyphs><Canvas><Path Data=\"M 1,1 L 2,2\"></Path><Path Data=\"M 3,3\"/>"
    "</Canvas>";
// The resources as the page goes on with them: in a Canvas that also holds the content.
constexpr char kResourcesOut[] =
    "<Canvas><Canvas.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" "
    "Color=\"#FF0000\"/></ResourceDictionary></Canvas.Resources>";
// Empty elements come out self-closing, and the escapes stay escaped.
constexpr char kContentOut[] =
    "<Path Data=\"M 0,0 L 10,10\" Fill=\"#FF0000\"/><Glyphs UnicodeString=\"a&amp;b&lt;c\" "
    "OriginX=\"1\"/><Canvas><Path Data=\"M 1,1 L 2,2\"/><Path Data=\"M 3,3\"/></Canvas>";
// Left open after the transform so each test can add the clip it expects.
constexpr char kIdentityCanvas[] =
    "<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,0.00,0.00\" ";

class PrepPageRewriterTest : public test::ComApartmentTest {
 protected:
  PrepPageRewriterTest() {
    media.mediaName = u"ISOA4";
    media.width = 210000;
    media.height = 297000;
  }

  // The page's markup through the rewriter; the parse result in hr.
  std::string Rewrite(const std::string& markup, PageScaler* scaler, Overlay* watermark = nullptr,
                      Overlay* headerFooter = nullptr) {
    auto page = MakeComObject<StreamPage>(markup);
    // This area reaches the overlays unchanged after the page's own size: drawnOn holds the width
    // and height, then these four numbers.
    const float area[4] = {11, 12, 770, 1090};
    auto rewriter =
        MakeComObject<PrepPageRewriter>(page->output.Get(), watermark, headerFooter, scaler, area);
    // hr keeps the rewrite's result; Finish is still called, and the bytes written so far are
    // returned either way.
    hr = RewritePage(page.Get(), rewriter.Get());
    rewriter->Finish();
    return page->output->bytes;
  }

  MediaSizeSettings media;
  ImageableAreaSettings area = {204000, 289000, 3000, 3000, 204000, 289000};
  // E_UNEXPECTED until a rewrite sets it, so a test that never rewrites cannot read S_OK.
  HRESULT hr = E_UNEXPECTED;
};

TEST_F(PrepPageRewriterTest, ScalingCanvasWrapsTheContentAndResourcesGetACanvasOfTheirOwn) {
  PageScaler scaler(ScalingSettings(), media, area, area);
  // The size becomes A4's 793.71 by 1122.53, the scaling canvas clips to the page as it came, and
  // FixedPage.Resources moves into a Canvas.Resources on a canvas that also holds the content, so
  // both canvases close at the end.
  const std::string out = Rewrite(Page(kXaml, std::string(kResources) + kContent), &scaler);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(out, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><FixedPage "
                             "Width=\"793.71\" Height=\"1122.53\" "
                             "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" ") +
                     kXps + " xml:lang=\"en-US\">" + kIdentityCanvas +
                     "Clip=\"M 0.00,0.00 L 793.76,0.00 793.76,1122.56 0.00,1122.56 z\">" +
                     kResourcesOut + kContentOut + "</Canvas></Canvas>\n</FixedPage>\n");
}

TEST_F(PrepPageRewriterTest, APageWithoutResourcesGetsNoResourcesCanvas) {
  PageScaler scaler(ScalingSettings(), media, area, area);
  const std::string out = Rewrite(Page("", kContent), &scaler);
  EXPECT_EQ(hr, S_OK);
  // With no resources the content sits straight in the scaling canvas, closed by a single end tag.
  EXPECT_NE(out.find(std::string("z\">") + kContentOut + "</Canvas>\n</FixedPage>\n"),
            std::string::npos)
      << out;
}

TEST_F(PrepPageRewriterTest, BoxesAreDroppedAndGivenToTheScaler) {
  struct Case {
    const char* attributes;
    const char* clip;
  } cases[] = {
      {"", "M 0.00,0.00 L 793.76,0.00 793.76,1122.56 0.00,1122.56 z"},
      {" ContentBox=\"0,0,0,0\"", "M 0.00,0.00 L 793.76,0.00 793.76,1122.56 0.00,1122.56 z"},
      {" ContentBox=\"10,20,300,400\" BleedBox=\"-5,-5,900,1200\"",
       "M 10.00,20.00 L 310.00,20.00 310.00,420.00 10.00,420.00 z"},
      {" ContentBox=\"10,20,300\"", "M 0.00,0.00 L 793.76,0.00 793.76,1122.56 0.00,1122.56 z"},
  };
  // A zero-size ContentBox and one with three numbers both fall back to the whole page; a full one
  // clips from its x and y to x + width and y + height (10 + 300 = 310, 20 + 400 = 420). The
  // BleedBox does not move the clip under default scaling, and no box attribute is written out.
  for (const Case& c : cases) {
    PageScaler scaler(ScalingSettings(), media, area, area);
    const std::string out = Rewrite(Page(c.attributes, kContent), &scaler);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("Clip=\"") + c.clip + "\""), std::string::npos)
        << c.attributes << "\n"
        << out;
  }
}

TEST_F(PrepPageRewriterTest, WithoutAScalingPlanThePageKeepsItsSize) {
  // Without a plan the page keeps 793.76 by 1122.56 and the content is written with no canvas
  // around it.
  const std::string out = Rewrite(Page("", kContent), nullptr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(out, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><FixedPage "
                             "Width=\"793.76\" Height=\"1122.56\" ") +
                     kXps + " xml:lang=\"en-US\">" + kContentOut + "</FixedPage>\n");
}

TEST_F(PrepPageRewriterTest, OverlaysAreDrawnInsideTheScalingCanvasInTheirOrder) {
  OverlayParams outlined;
  outlined.watermark.watermark = 1;
  outlined.watermark.outlineText = 1;
  // Outlined and transparent, the watermark also draws behind the content, unlike the
  // outlined-only one in the overlay tests.
  outlined.watermark.transparent = 1;
  DrawnOverlay watermark(outlined, u"Watermark");
  OverlayParams line;
  line.kind = kHeaderFooterOverlay;
  DrawnOverlay headerFooter(line, u"HeaderFooter");
  PageScaler scaler(ScalingSettings(), media, area, area);

  const std::string out =
      Rewrite(Page(kXaml, std::string(kResources) + kContent), &scaler, &watermark, &headerFooter);
  EXPECT_EQ(hr, S_OK);
  const std::size_t body = out.find(kIdentityCanvas);
  ASSERT_NE(body, std::string::npos) << out;
  // The behind markup comes first, then the resources canvas with the content, then the front
  // watermark and the header/footer, all inside the scaling canvas.
  EXPECT_EQ(out.substr(out.find("z\">", body) + 3),
            std::string("<WatermarkBehind/>") + kResourcesOut + kContentOut +
                "</Canvas><Watermark/><HeaderFooter/></Canvas>\n</FixedPage>\n");
  // Drawn on the page as it came, with the device's imageable area.
  EXPECT_FLOAT_EQ(watermark.drawnOn[0], 793.76f);
  EXPECT_FLOAT_EQ(headerFooter.drawnOn[1], 1122.56f);
  EXPECT_FLOAT_EQ(headerFooter.drawnOn[2], 11);
  EXPECT_FLOAT_EQ(headerFooter.drawnOn[5], 1090);
}

TEST_F(PrepPageRewriterTest, AnOverlayThatCannotDrawFailsThePage) {
  DrawnOverlay headerFooter(OverlayParams(), u"HeaderFooter");
  headerFooter.drawResult = E_OUTOFMEMORY;
  const std::string out = Rewrite(Page("", kContent), nullptr, nullptr, &headerFooter);
  // The draw failure becomes the page's result, and no FixedPage start tag reaches the output.
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_EQ(out.find("<FixedPage"), std::string::npos) << out;
}

}  // namespace
}  // namespace kx
