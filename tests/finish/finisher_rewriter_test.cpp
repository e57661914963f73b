// The finisher's reading of tickets and its rewriting of a page: which transform, size and
// boxes each mirror, reverse and transverse request gives, the clip and cut-out marks to the
// character, and pages that cannot be turned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "finisher_page_rewriter.h"
#include "finisher_settings.h"
#include "kx/utf16.h"
#include "page_streams.h"
#include "rewrite_page.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr char kNamespace[] = "xmlns=\"http://schemas.microsoft.com/xps/2005/06\"";

std::string Page(const std::string& attributes, const std::string& children = "<Path/>") {
  return "<FixedPage " + std::string(kNamespace) + attributes + ">" + children + "</FixedPage>";
}

std::u16string RequestTicket(const char16_t* mirror, const char16_t* reverse,
                             const char16_t* transverse, const char16_t* orientation) {
  return test::TicketXml(
      std::u16string(u"<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
                     u"<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value "
                     u"xsi:type=\"xsd:integer\">210000</psf:Value></psf:ScoredProperty>"
                     u"<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:Value "
                     u"xsi:type=\"xsd:integer\">297000</psf:Value></psf:ScoredProperty>"
                     u"</psf:Option></psf:Feature>"
                     u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:") +
      orientation +
      u"\"/></psf:Feature><psf:Property name=\"kx:PageMediaSizeData\"><psf:Property "
      u"name=\"kx:TransverseMode\"><psf:Value xsi:type=\"xsd:string\">" +
      transverse +
      u"</psf:Value></psf:Property></psf:Property>"
      u"<psf:Feature name=\"psk:PageMirrorImage\"><psf:Option name=\"psk:" +
      mirror +
      u"\"/></psf:Feature><psf:Feature name=\"kx:PageReverseImage\"><psf:Option name=\"kx:" +
      reverse + u"\"/></psf:Feature>");
}

class FinisherRewriterTest : public test::ComApartmentTest {
 protected:
  // The page rewritten with the settings; hr receives the parse result.
  std::string Rewrite(const std::string& markup, HRESULT* hr = nullptr) {
    auto page = MakeComObject<test::StreamPage>(markup);
    auto rewriter = MakeComObject<FinisherPageRewriter>(page->output.Get(), settings);
    const HRESULT parsed = RewritePage(page.Get(), rewriter.Get());
    EXPECT_EQ(rewriter->Finish(), S_OK);
    if (hr) *hr = parsed;
    return page->output->bytes;
  }

  FinisherSettings settings;
};

// Every combination as a person sees it on the sheet: the transform of the page's content and
// the size of the sheet side, for a page of 816 x 1056.
TEST_F(FinisherRewriterTest, EachMirrorReverseAndTransverseRequestTurnsThePageItsOwnWay) {
  struct Case {
    const char16_t* mirror;
    const char16_t* reverse;
    const char16_t* transverse;
    const char16_t* orientation;
    const char* transform;  // "" for no transform canvas
    const char* size;
  } cases[] = {
      {u"None", u"Off", u"Off", u"Portrait", "", "816.00\" Height=\"1056.00"},
      {u"MirrorImageWidth", u"Off", u"Off", u"Portrait", "-1,0,0,1,816.00,0",
       "816.00\" Height=\"1056.00"},
      {u"MirrorImageHeight", u"Off", u"Off", u"Portrait", "1,0,0,-1,0,1056.00",
       "816.00\" Height=\"1056.00"},
      {u"None", u"On", u"Off", u"Portrait", "-1,0,0,-1,816.00,1056.00",
       "816.00\" Height=\"1056.00"},
      // Reverse is a half turn: with one flip it is the other.
      {u"MirrorImageWidth", u"On", u"Off", u"Portrait", "1,0,0,-1,0,1056.00",
       "816.00\" Height=\"1056.00"},
      {u"MirrorImageHeight", u"On", u"Off", u"Portrait", "-1,0,0,1,816.00,0",
       "816.00\" Height=\"1056.00"},
      // Transverse: the page turned a quarter clockwise onto a sheet fed the other way.
      {u"None", u"Off", u"On", u"Portrait", "0,1,-1,0,1056.00,0", "1056.00\" Height=\"816.00"},
      {u"MirrorImageWidth", u"Off", u"On", u"Portrait", "0,-1,-1,0,1056.00,816.00",
       "1056.00\" Height=\"816.00"},
      {u"MirrorImageHeight", u"Off", u"On", u"Portrait", "0,1,1,0,0,0",
       "1056.00\" Height=\"816.00"},
      {u"None", u"On", u"On", u"Portrait", "0,-1,1,0,0,816.00", "1056.00\" Height=\"816.00"},
      {u"MirrorImageWidth", u"On", u"On", u"ReversePortrait", "0,1,1,0,0,0",
       "1056.00\" Height=\"816.00"},
      {u"MirrorImageHeight", u"On", u"On", u"Portrait", "0,-1,-1,0,1056.00,816.00",
       "1056.00\" Height=\"816.00"},
      // A landscape page fed turned is upright already: only its ticket changes.
      {u"None", u"Off", u"On", u"Landscape", "", "816.00\" Height=\"1056.00"},
      {u"MirrorImageWidth", u"Off", u"On", u"Landscape", "-1,0,0,1,816.00,0",
       "816.00\" Height=\"1056.00"},
      {u"None", u"On", u"On", u"Landscape", "-1,0,0,-1,816.00,1056.00",
       "816.00\" Height=\"1056.00"},
  };
  for (const Case& c : cases) {
    const std::string what = Utf16ToUtf8(std::u16string(c.mirror) + u" reverse " + c.reverse +
                                         u" transverse " + c.transverse + u" " + c.orientation);
    auto ticket =
        test::LoadTicketDom(RequestTicket(c.mirror, c.reverse, c.transverse, c.orientation));
    settings = FinisherSettings{};
    bool changed = false;
    ASSERT_EQ(ReadFinisherSettings(&settings, ticket.Get(), &changed), S_OK) << what;
    const bool transverse = std::u16string_view(c.transverse) == u"On";
    EXPECT_EQ(changed, transverse) << what;
    if (transverse) {
      // The media as it is fed: A4 across, Portrait.
      const std::string xml = Utf16ToUtf8(test::DomXml(ticket.Get()));
      EXPECT_THAT(xml, HasSubstr("MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">297000"))
          << what;
      EXPECT_THAT(xml, HasSubstr("psk:Portrait")) << what;
    }

    HRESULT hr = E_FAIL;
    const std::string page = Rewrite(Page(" Width=\"816\" Height=\"1056\""), &hr);
    if (!settings.RewritesPage()) {
      EXPECT_EQ(*c.transform, '\0') << what;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << what;
    std::string expected =
        std::string(kDeclaration) + "<FixedPage " + kNamespace + " Width=\"" + c.size + "\">";
    expected += *c.transform ? "<Canvas RenderTransform=\"" + std::string(c.transform) +
                                   "\"><Path/></Canvas></FixedPage>"
                             : "<Path/></FixedPage>";
    EXPECT_EQ(page, expected) << what;
  }
}

// The boxes go where the content goes; the page's other attributes stay as they were.
TEST_F(FinisherRewriterTest, BleedAndContentBoxesMoveWithTheContent) {
  struct Case {
    int transverse;
    int index;
    const char* contentBox;
    const char* opening;
  } cases[] = {
      {kTransverseTurned, 0, "48,48,720,960",
       "Width=\"1056.00\" Height=\"816.00\" BleedBox=\"0.00,0.00,1056.00,816.00\" "
       "ContentBox=\"48.00,48.00,960.00,720.00\""},
      {kTransverseTurned, 0, "96, 48, 700, 1000",
       "Width=\"1056.00\" Height=\"816.00\" BleedBox=\"0.00,0.00,1056.00,816.00\" "
       "ContentBox=\"8.00,96.00,1000.00,700.00\""},
      {kTransverseTurned, 1, "96,48,700,1000",
       "Width=\"1056.00\" Height=\"816.00\" BleedBox=\"0.00,0.00,1056.00,816.00\" "
       "ContentBox=\"8.00,20.00,1000.00,700.00\""},
      {kNotTransverse, 1, "96,48,700,1000",
       "Width=\"816.00\" Height=\"1056.00\" BleedBox=\"0.00,0.00,816.00,1056.00\" "
       "ContentBox=\"20.00,48.00,700.00,1000.00\""},
      // A box that is no box is left out rather than turned into a wrong one.
      {kTransverseTurned, 0, "48,48,720",
       "Width=\"1056.00\" Height=\"816.00\" BleedBox=\"0.00,0.00,1056.00,816.00\">"},
  };
  for (const Case& c : cases) {
    settings = FinisherSettings{};
    settings.transverse = c.transverse;
    settings.transformIndex = c.index;
    const std::string page = Rewrite(Page(std::string(" Name=\"p1\" BleedBox=\"0,0,816,1056\" "
                                                      "Width=\"816\" ContentBox=\"") +
                                          c.contentBox + "\" Height=\"1056\" xml:lang=\"en\""));
    EXPECT_THAT(page,
                HasSubstr(std::string(kNamespace) + " Name=\"p1\" xml:lang=\"en\" " + c.opening))
        << c.contentBox;
  }
}

// Printable area 5 mm in from the top left, 200 mm x 287 mm.
constexpr ImageableAreaSettings kArea{0, 0, 5000, 5000, 200000, 287000};

constexpr char kClipCanvas[] =
    "<Canvas Clip=\"M 18.90,18.90 h 755.92 v 1084.74 h -755.92 v -1084.74 z\" >";
constexpr char kCutOutPath[] =
    "<Path Stroke=\"#000000\" StrokeThickness=\"0.32\" Data=\"M 19.54,19.54 v 72.23 M "
    "19.54,19.54 h 50.31 M 774.17,19.54 v 72.23 M 774.17,19.54 h -50.31 M 19.54,1103.00 v "
    "-72.23 M 19.54,1103.00 h 50.31 M 774.17,1103.00 v -72.23 M 774.17,1103.00 h -50.31 M "
    "19.54,525.15 v 72.23 M 774.17,525.15 v 72.23 M 371.70,19.54 h 50.31 M 371.70,1103.00 h "
    "50.31 \" />";

TEST_F(FinisherRewriterTest, CutOutMarksFollowThePrintableAreaToTheCharacter) {
  settings.cutOut = true;
  settings.hasPrintableArea = true;
  settings.printableArea = kArea;
  const std::string resources = "<FixedPage.Resources><ResourceDictionary/></FixedPage.Resources>";
  // White space and comments between the elements are not part of the page's content.
  const std::string page = Rewrite(Page(" Width=\"816\" Height=\"1056\"",
                                        resources + "\n  <!-- a comment -->\n<Path Data=\"M 0,0 "
                                                    "L 1,1\" Fill=\"#FF0000\"/>"));
  EXPECT_EQ(page, std::string(kDeclaration) + "<FixedPage " + kNamespace +
                      " Width=\"816.00\" Height=\"1056.00\">" + kClipCanvas +
                      "<Canvas.Resources><ResourceDictionary/></Canvas.Resources><Path "
                      "Data=\"M 0,0 L 1,1\" Fill=\"#FF0000\"/></Canvas>" +
                      kCutOutPath + "</FixedPage>");

  // A mirrored tile: its clip and marks are inside the mirror, so they are mirrored with it.
  settings.transformIndex = 1;
  EXPECT_EQ(Rewrite(Page(" Width=\"816\" Height=\"1056\"")),
            std::string(kDeclaration) + "<FixedPage " + kNamespace +
                " Width=\"816.00\" Height=\"1056.00\"><Canvas RenderTransform=\"-1,0,0,1,816.00,"
                "0\">" +
                kClipCanvas + "<Path/></Canvas>" + kCutOutPath + "</Canvas></FixedPage>");
}

// Without a printable area there is nothing sound to clip to or mark: the page keeps its
// content whole, and is still mirrored when asked.
TEST_F(FinisherRewriterTest, CutOutWithoutAPrintableAreaDrawsNeitherClipNorMarks) {
  settings.cutOut = true;
  EXPECT_FALSE(settings.RewritesPage());
  settings.transformIndex = 3;
  const std::string page = Rewrite(Page(" Width=\"816\" Height=\"1056\""));
  EXPECT_THAT(page, HasSubstr("<Canvas RenderTransform=\"-1,0,0,-1,816.00,1056.00\"><Path/>"
                              "</Canvas></FixedPage>"));
  EXPECT_THAT(page, Not(HasSubstr("Clip=")));
}

TEST_F(FinisherRewriterTest, APageWithoutAUsableSizeFailsBeforeItsPageIsWritten) {
  settings.transformIndex = 1;
  const char* sizes[] = {
      " Height=\"1056\"",
      " Width=\"816\"",
      " Width=\"wide\" Height=\"1056\"",
      " Width=\"816px\" Height=\"1056\"",
      " Width=\"0\" Height=\"1056\"",
      " Width=\"816\" Height=\"-1056\"",
      " Width=\"NaN\" Height=\"1056\"",
      " Width=\"inf\" Height=\"1056\"",
      " Width=\"1e39\" Height=\"1056\"",
      " Width=\"\" Height=\"1056\"",
  };
  for (const char* size : sizes) {
    HRESULT hr = S_OK;
    EXPECT_EQ(Rewrite(Page(size), &hr), kDeclaration) << size;
    EXPECT_EQ(hr, kInvalidPageSize) << size;
  }
  // The root must be the page itself.
  HRESULT hr = S_OK;
  Rewrite("<Canvas Width=\"816\" Height=\"1056\"/>", &hr);
  EXPECT_EQ(hr, kInvalidPageSize);
  // Numbers as pages write them otherwise pass.
  EXPECT_THAT(Rewrite(Page(" Width=\" 793.76\" Height=\"+1.12256e3 \""), &hr),
              HasSubstr("Width=\"793.76\" Height=\"1122.56\""));
  EXPECT_EQ(hr, S_OK);
}

}  // namespace
}  // namespace kx
