/*
 * Checks the page markup rewriters, the relative-reference rebasing they can be given, and copying
 * a page's parts from one page to another. Most tests build a StreamPage from literal markup and
 * run RewritePage with an in-place or canvas-fragment rewriter. The rewriter is built on the
 * page's output stream and a Placement, and the test then compares the bytes that stream received.
 * Placement fields are set before a rewriter is built, and they decide the transform, the clip and
 * whether getting the transform fails. The last test drives CopyPageParts between pages built with
 * and without parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "canvas_fragment_rewriter.h"
#include "com_apartment_test.h"
#include "copy_page_parts.h"
#include "in_place_page_rewriter.h"
#include "objbase.h"
#include "page_streams.h"
#include "rewrite_page.h"

namespace kx {
namespace {

using test::StreamPage;

// A placement that moves pages by (dx, dy); its clip corners may be unavailable.
class Placement final : public CanvasPlacement {
 public:
  // Hands back transformResult untouched when it is a failure. Otherwise it appends the (dx, dy)
  // translation after whatever the matrix already holds, and any GDI+ status other than Ok becomes
  // E_FAIL.
  HRESULT GetTransform(Gdiplus::GpMatrix* matrix) override {
    if (FAILED(transformResult)) return transformResult;
    return Gdiplus::GdipTranslateMatrix(matrix, dx, dy, Gdiplus::MatrixOrderAppend) == Gdiplus::Ok
               ? S_OK
               : E_FAIL;
  }
  // The fixed corners (0,0) and (400,500.5) let a test tell this clip apart from the page's own
  // 816 by 1056 rectangle. With clipAvailable off, E_NOTIMPL makes the rewriters use the page size
  // instead.
  HRESULT GetClipCorners(Gdiplus::PointF* first, Gdiplus::PointF* second) override {
    if (!clipAvailable) return E_NOTIMPL;
    *first = {0, 0};
    *second = {400, 500.5f};
    return S_OK;
  }

  // The defaults give a zero offset and a transform and clip that both succeed.
  float dx = 0;
  float dy = 0;
  bool clipAvailable = true;
  HRESULT transformResult = S_OK;
};

// A page with resources, a comment, white space, an element without children and attribute
// values that need escaping.
constexpr char kPage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<FixedPage Width=\"816\" Height=\"1056\" xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
    "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xml:lang=\"en\">\n"
    "  <!-- made by hand -->\n"
    "  <FixedPage.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FF0000\"/>"
    "</ResourceDictionary></FixedPage.Resources>\n"
    "  <Canvas NavigateUri=\"http://example.com/?a=1&amp;b=2\">\n"
    "    <Path Data=\"M 0,0 L 10,10\" Fill=\"{StaticResource b}\"/>\n"
    "    <Glyphs UnicodeString=\"a&amp;b&lt;c\" OriginX=\"1\" OriginY=\"2\"></Glyphs>\n"
    "  </Canvas>\n"
    "</FixedPage>\n";

// The page's children as both rewriters are expected to write them. The declaration, comment and
// white space between elements are gone, the empty Glyphs element takes its short form, and
// escaped attribute values stay escaped.
constexpr char kBody[] =
    "<FixedPage.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FF0000\"/>"
    "</ResourceDictionary></FixedPage.Resources>"
    "<Canvas NavigateUri=\"http://example.com/?a=1&amp;b=2\">"
    "<Path Data=\"M 0,0 L 10,10\" Fill=\"{StaticResource b}\"/>"
    "<Glyphs UnicodeString=\"a&amp;b&lt;c\" OriginX=\"1\" OriginY=\"2\"/>"
    "</Canvas>";

// Runs inside a COM apartment; placement is one object that each test configures before Rewrite
// builds a rewriter from it.
class PageRewriterTest : public test::ComApartmentTest {
 protected:
  // Rewrites page's markup with rewriter, finishes it and gives the result of the parse.
  template <class Rewriter>
  HRESULT Rewrite(StreamPage& page) {
    auto rewriter = MakeComObject<Rewriter>(page.output.Get(), placement);
    const HRESULT hr = RewritePage(&page, rewriter.Get());
    // Finish must give S_OK even after a failed parse, and only the parse result is returned.
    EXPECT_EQ(rewriter->Finish(), S_OK);
    return hr;
  }

  Placement placement;
};

TEST_F(PageRewriterTest, InPlaceWrapsEveryChildInATransformedCanvas) {
  // With dx 10 and dy 20.5, the expected transform is the identity with its offsets written to
  // three decimals, 10.000,20.500, while the four matrix terms get six.
  placement.dx = 10;
  placement.dy = 20.5f;
  auto page = MakeComObject<StreamPage>(kPage);
  ASSERT_EQ(Rewrite<InPlacePageRewriter>(*page.Get()), S_OK);
  // The in-place rewriter keeps the FixedPage element and all its attributes, and rewrites the
  // declaration with a lower-case encoding. It wraps the whole body in one Canvas that carries the
  // transform and a clip of the page's Width and Height.
  EXPECT_EQ(page->output->bytes,
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<FixedPage Width=\"816\" Height=\"1056\" "
                        "xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                        "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xml:lang=\"en\">"
                        "<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,10.000,"
                        "20.500\" Clip=\"M 0,0 L 816.00,0 L 816.00,1056.00 L 0, 1056.00 Z\">") +
                kBody + "</Canvas></FixedPage>");
}

TEST_F(PageRewriterTest, CanvasFragmentPlacesThePageWithItsPrefixedDeclarations) {
  auto page = MakeComObject<StreamPage>(kPage);
  ASSERT_EQ(Rewrite<CanvasFragmentRewriter>(*page.Get()), S_OK);
  // The fragment renames page resources to canvas resources. The loop swaps the first opening and
  // the first closing tag, telling them apart by the slash after the angle bracket.
  std::string body = kBody;
  for (const std::string name : {"<FixedPage.Resources>", "</FixedPage.Resources>"})
    body.replace(body.find(name), name.size(),
                 name[1] == '/' ? "</Canvas.Resources>" : "<Canvas.Resources>");
  // The clip comes from the placement's corners, written with two decimals. Of the page's
  // namespace declarations, only the prefixed xmlns:x is carried onto the Canvas, and no XML
  // declaration comes before it.
  const std::string start =
      "<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,0.000,0.000\" "
      "Clip=\"M 0.00,0.00 L 400.00,0.00 L 400.00,500.50 L 0.00,500.50 Z\" "
      "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">";
  EXPECT_EQ(page->output->bytes, start + body + "</Canvas>");

  // Without clip corners the clip is the page itself.
  placement.clipAvailable = false;
  // A fresh page is needed because the first page's output already holds the first result.
  page = MakeComObject<StreamPage>(kPage);
  ASSERT_EQ(Rewrite<CanvasFragmentRewriter>(*page.Get()), S_OK);
  EXPECT_NE(page->output->bytes.find("Clip=\"M 0,0 L 816.00,0 L 816.00,1056.00 L 0,1056.00 Z\""),
            std::string::npos);
}

// Moved to a page in another folder, the references of the page's elements and of its
// resources still lead to the same parts; everything else is copied as it was.
TEST_F(PageRewriterTest, CanvasFragmentRebasesRelativeReferencesOntoTheNewPage) {
  // The old page lives in /Documents/1/Pages/ and the new one in the root folder. So
  // ../../../Resources/a.png, climbing three folders, becomes Resources/a.png, and ../p.icc inside
  // ContextColor becomes Documents/1/p.icc. NavigateUri and UnicodeString keep their ../ text.
  auto page = MakeComObject<StreamPage>(
      "<FixedPage Width=\"816\" Height=\"1056\" "
      "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/"
      "xaml\"><FixedPage.Resources><ResourceDictionary>"
      "<ImageBrush x:Key=\"i\" ImageSource=\"../../../Resources/a.png\" TileMode=\"None\"/>"
      "</ResourceDictionary></FixedPage.Resources><Canvas NavigateUri=\"../x.fpage\">"
      "<Glyphs FontUri=\"../../../Resources/f.odttf\" UnicodeString=\"../a\" "
      "Fill=\"ContextColor ../p.icc 1,0\"/></Canvas></FixedPage>");
  // Built directly because Rewrite only passes the output and the placement, with no rebaser.
  auto rewriter = MakeComObject<CanvasFragmentRewriter>(
      page->output.Get(), placement,
      PartReferenceRebaser(u"/Documents/1/Pages/1.fpage", u"/LO_NUpPage_1.xml"));
  ASSERT_EQ(RewritePage(page.Get(), rewriter.Get()), S_OK);
  ASSERT_EQ(rewriter->Finish(), S_OK);
  const std::string& bytes = page->output->bytes;
  EXPECT_NE(bytes.find("<Canvas.Resources><ResourceDictionary><ImageBrush x:Key=\"i\" "
                       "ImageSource=\"Resources/a.png\" TileMode=\"None\"/>"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("<Canvas NavigateUri=\"../x.fpage\"><Glyphs FontUri=\"Resources/f.odttf\" "
                       "UnicodeString=\"../a\" Fill=\"ContextColor Documents/1/p.icc 1,0\"/>"),
            std::string::npos)
      << bytes;
}

TEST_F(PageRewriterTest, ATransformFailureStopsThePage) {
  // The E_ABORT from GetTransform is expected as the page's result itself, not replaced by a
  // generic failure.
  placement.transformResult = E_ABORT;
  auto page = MakeComObject<StreamPage>(kPage);
  EXPECT_EQ(Rewrite<InPlacePageRewriter>(*page.Get()), E_ABORT);
  // The in-place output stops right after the XML declaration, and the fragment rewriter, which
  // writes no declaration, leaves the output empty.
  EXPECT_EQ(page->output->bytes, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  page = MakeComObject<StreamPage>(kPage);
  EXPECT_EQ(Rewrite<CanvasFragmentRewriter>(*page.Get()), E_ABORT);
  EXPECT_EQ(page->output->bytes, "");
  // The placement still fails here, so this case only requires that cut-off markup gives some
  // failure code, not which one.
  page = MakeComObject<StreamPage>("<FixedPage><Path>");
  EXPECT_TRUE(FAILED(Rewrite<InPlacePageRewriter>(*page.Get())));
}

TEST_F(PageRewriterTest, WritesPendingTextPastTheThresholdAndWhenFinished) {
  // Appending the same Path until the markup passes 800000 characters makes enough text for at
  // least two writes during the parse.
  std::string markup = "<FixedPage Width=\"10\" Height=\"10\">";
  const std::string path = "<Path Data=\"M 0,0 L 1,1 L 2,2 L 3,3 L 4,4 L 5,5 L 6,6\"/>";
  while (markup.size() < 800000) markup += path;
  markup += "</FixedPage>";
  auto page = MakeComObject<StreamPage>(markup);
  auto rewriter = MakeComObject<InPlacePageRewriter>(page->output.Get(), placement);
  ASSERT_EQ(RewritePage(page.Get(), rewriter.Get()), S_OK);
  const auto& sizes = page->output->writeSizes;
  ASSERT_GE(sizes.size(), 2u);
  // Each block is the threshold's worth of text plus at most one callback's.
  EXPECT_GT(sizes.front(), PageMarkupRewriter::kFlushThreshold);
  EXPECT_LT(sizes.front(), PageMarkupRewriter::kFlushThreshold + path.size() + 1);
  const std::size_t calls = sizes.size();
  // Releasing the rewriter without calling Finish must still write the remaining text, as exactly
  // one more write ending in the closing Canvas and FixedPage tags.
  rewriter.Reset();
  EXPECT_EQ(page->output->writeSizes.size(), calls + 1);
  EXPECT_TRUE(page->output->bytes.ends_with("/></Canvas></FixedPage>"));
}

TEST_F(PageRewriterTest, CopiesEveryPartOfThePageUntilTheFirstFailure) {
  // Three font parts under different names. The target must receive the very same objects in the
  // same order, as the pointer check on the second one shows.
  std::vector<ComPtr<IUnknown>> parts;
  for (const auto* uri : {u"/a.odttf", u"/b.png", u"/c.dict"})
    parts.emplace_back(static_cast<IPartFont*>(MakeComObject<test::FakeFontPart>(uri).Get()));
  auto source = MakeComObject<StreamPage>("", parts);
  auto target = MakeComObject<StreamPage>("");
  ASSERT_EQ(CopyPageParts(source.Get(), target.Get()), S_OK);
  ASSERT_EQ(target->receivedParts.size(), 3u);
  EXPECT_EQ(target->receivedParts[1].Get(), parts[1].Get());

  // A target that refuses every part makes CopyPageParts return the refusal unchanged, and a null
  // source gives E_POINTER.
  auto refusing = MakeComObject<StreamPage>("");
  refusing->setPagePartResult = E_ACCESSDENIED;
  EXPECT_EQ(CopyPageParts(source.Get(), refusing.Get()), E_ACCESSDENIED);
  EXPECT_EQ(CopyPageParts(nullptr, target.Get()), E_POINTER);
}

}  // namespace
}  // namespace kx
