// The watermark a ticket asks for, the item of each page, and the text watermark's markup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "font_part_fakes.h"
#include "kx/unique_bstr.h"
#include "read_page_watermark.h"
#include "text_watermark_overlay.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Builds one kx-named property with a typed value, the form each watermark group member takes.
std::u16string Value(std::u16string_view name, std::u16string_view type,
                     std::u16string_view value) {
  return u"<psf:Property name=\"kx:" + std::u16string(name) + u"\"><psf:Value xsi:type=\"xsd:" +
         std::u16string(type) + u"\">" + std::u16string(value) + u"</psf:Value></psf:Property>";
}

// Wraps the given members in a named kx property group.
std::u16string Group(std::u16string_view name, std::u16string_view members) {
  return u"<psf:Property name=\"kx:" + std::u16string(name) + u"\">" + std::u16string(members) +
         u"</psf:Property>";
}

// Builds a nested kx feature with one kx option, the form the watermark switches take.
std::u16string SubFeature(std::u16string_view name, std::u16string_view option) {
  return u"<psf:Feature name=\"kx:" + std::u16string(name) + u"\"><psf:Option name=\"kx:" +
         std::u16string(option) + u"\"/></psf:Feature>";
}

class WatermarkTest : public test::ComApartmentTest {
 protected:
  // dom_ keeps the loaded DOM in the fixture and is replaced on each call; the document over it is
  // local and only used for this read.
  PageWatermarkSettings Read(const std::u16string& body) {
    dom_ = test::LoadTicketDom(test::TicketXml(body));
    PrintTicketDocument document(TicketRoot::PrintTicket, test::kPrivateNamespace, dom_.Get());
    PageWatermarkSettings settings;
    EXPECT_EQ(ReadPageWatermark(document, &settings), S_OK);
    return settings;
  }
  ComPtr<IXMLDOMDocument2> dom_;
};

TEST_F(WatermarkTest, ReadsTheSwitchesAndEachGroupUpToItsFirstMissingMember) {
  const std::u16string body =
      u"<psf:Feature name=\"psk:PageWatermark\"><psf:Option name=\"psk:On\"/>" +
      SubFeature(u"Transparent", u"On") + SubFeature(u"OutlineTxt", u"Off") +
      SubFeature(u"CustomSettings", u"On") + u"</psf:Feature>" +
      Group(u"PageWatermarkData",
            Value(u"Title", u"string", u"Secret") +
                // No PostionY: it and everything after it keep their defaults.
                Group(u"WatermarkSettings", Value(u"ID", u"integer", u"7") +
                                                Value(u"Type", u"string", u"Bitmap") +
                                                Value(u"PostionX", u"integer", u"-50") +
                                                Value(u"FontSize", u"integer", u"20") +
                                                Value(u"FontName", u"string", u"Courier")) +
                Group(u"CustomWatermarkSettingsFirst",
                      Value(u"ID", u"integer", u"1") + Value(u"Type", u"string", u"Text") +
                          Value(u"PostionX", u"integer", u"10") +
                          Value(u"PostionY", u"integer", u"20") +
                          Value(u"FontColor", u"integer", u"255") +
                          Value(u"FontSize", u"integer", u"48") +
                          Value(u"Text", u"string", u"FIRST") +
                          Value(u"Angle", u"integer", u"65566") +
                          Value(u"FontName", u"string", u"DejaVu Sans")) +
                Group(u"CustomWatermarkSettingsOther",
                      Value(u"ID", u"integer", u"2") + Value(u"Type", u"string", u"None")));
  const PageWatermarkSettings settings = Read(body);
  // Each switch reads as 1 for kx:On and 0 for kx:Off.
  EXPECT_EQ(settings.watermark, 1);
  EXPECT_EQ(settings.transparent, 1);
  EXPECT_EQ(settings.outlineText, 0);
  EXPECT_EQ(settings.customSettings, 1);
  EXPECT_EQ(settings.title, u"Secret");

  const WatermarkItem& all = settings.watermarkSettings;
  EXPECT_EQ(all.id, 7);
  EXPECT_EQ(all.type, kWatermarkBitmap);
  EXPECT_EQ(all.positionX, -50);
  // WatermarkSettings has no PostionY, so reading of that group stops there. ID, Type and PostionX
  // before the gap are taken. positionY keeps 0, and FontSize 20 and Courier are passed over,
  // leaving 72 and Arial.
  EXPECT_EQ(all.positionY, 0);
  EXPECT_EQ(all.fontSize, 72);
  EXPECT_EQ(all.fontName, u"Arial");

  const WatermarkItem& first = settings.customFirst;
  EXPECT_EQ(first.fontColor, 255);
  EXPECT_EQ(first.text, u"FIRST");
  // 65566 keeps only its low 16 bits: 65566 − 65536 = 30.
  EXPECT_EQ(first.angle, 30) << "the low 16 bits";
  EXPECT_EQ(first.fontName, u"DejaVu Sans");
  EXPECT_EQ(settings.customOther.type, kWatermarkNone);

  // With custom settings on, page 1 gets customFirst and pages 2 and 3 get customOther. With them
  // off, the common watermarkSettings serve page 1.
  EXPECT_EQ(&ChooseWatermarkItem(settings, 1), &settings.customFirst);
  EXPECT_EQ(&ChooseWatermarkItem(settings, 2), &settings.customOther);
  EXPECT_EQ(&ChooseWatermarkItem(settings, 3), &settings.customOther);
  PageWatermarkSettings plain = settings;
  plain.customSettings = 0;
  EXPECT_EQ(&ChooseWatermarkItem(plain, 1), &plain.watermarkSettings);
}

TEST_F(WatermarkTest, AnAbsentWatermarkIsOff) {
  const PageWatermarkSettings settings = Read(u"");
  EXPECT_EQ(settings.watermark, 0);
  EXPECT_EQ(settings.watermarkSettings.fontName, u"Arial");
  // An option other than On reads as off.
  EXPECT_EQ(Read(u"<psf:Feature name=\"psk:PageWatermark\"><psf:Option name=\"psk:Maybe\"/>"
                 u"</psf:Feature>")
                .watermark,
            0);
}

// The centre is the page middle moved by a percentage of half the page. x = 50 on 816 gives 408 +
// 0.5 × 408 = 612. y counts upward, so y = 100 gives 528 − 528 = 0 and y = −100 gives 1056.
TEST(WatermarkPlacement, IsPercentOfHalfThePageFromItsCentre) {
  const float page[2] = {816, 1056};
  const struct {
    int x, y;
    float cx, cy;
  } cases[] = {{0, 0, 408, 528}, {100, 100, 816, 0}, {-100, -100, 0, 1056}, {50, 0, 612, 528}};
  for (const auto& c : cases) {
    WatermarkItem item;
    item.positionX = c.x;
    item.positionY = c.y;
    float centre[2];
    WatermarkCentre(item, page, centre);
    EXPECT_FLOAT_EQ(centre[0], c.cx) << c.x;
    EXPECT_FLOAT_EQ(centre[1], c.cy) << c.y;
  }
}

// Makes a 48-point bold text item on a watermark that is switched on; outline and transparent set
// the two switches the markup tests vary.
OverlayParams TextParams(std::u16string text, int outline, int transparent) {
  OverlayParams params;
  params.watermark.watermark = 1;
  params.watermark.outlineText = outline;
  params.watermark.transparent = transparent;
  params.chosenItem.text = std::move(text);
  params.chosenItem.fontSize = 48;
  params.chosenItem.bold = 1;
  return params;
}

class TextWatermarkTest : public test::ComApartmentTest {
 protected:
  // Attached, drawn on a letter page; the front (or behind) markup.
  std::string Markup(TextWatermarkOverlay& overlay, BOOL behind = FALSE) {
    auto page = MakeComObject<test::StreamPage>("");
    EXPECT_EQ(overlay.AttachResource(consumer.Get(), page.Get(), cache), S_OK);
    const float size[2] = {816, 1056};
    const float area[4] = {0, 0, 816, 1056};
    EXPECT_EQ(overlay.Draw(size, area), S_OK);
    UniqueBstr text;
    EXPECT_EQ(overlay.GetMarkup(text.ResetAndGetAddressOf(), behind), S_OK);
    return Utf16ToUtf8(text.View());
  }
  ComPtr<test::FontPartConsumer> consumer = MakeComObject<test::FontPartConsumer>();
  ResourcePartCache cache;
};

// Counts overlapping hits too, since each search restarts one character past the last hit.
int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(TextWatermarkTest, PlainTextIsOneTurnedGlyphsCentredOnItsPlace) {
  TextWatermarkOverlay overlay(TextParams(u"{ABC}", 0, 1));
  const std::string markup = Markup(overlay);
  // The matrix is a 45-degree turn, with cos and sin both 0.707107. The translation 408, 528 is
  // the centre of the 816 by 1056 page for position 0, 0.
  EXPECT_EQ(Count(markup, "<Glyphs"), 1);
  EXPECT_THAT(markup, HasSubstr("RenderTransform=\"0.707107,-0.707107,0.707107,0.707107,408.00,"
                                "528.00\""));
  // XPS requires a UnicodeString that begins with '{' to be escaped with a leading "{}".
  EXPECT_THAT(markup, HasSubstr("UnicodeString=\"{}{ABC}\""));
  // transparent = 1 gives the silver fill an opacity of 0.50.
  EXPECT_THAT(markup, HasSubstr("Fill=\"#C0C0C0\" Opacity=\"0.50\""));
  // 48 points × 96 / 72 gives an em size of 64, and bold is simulated rather than taken from a
  // bold face.
  EXPECT_THAT(markup, HasSubstr("FontRenderingEmSize=\"64\" StyleSimulations=\"BoldSimulation\""));
  EXPECT_THAT(markup, HasSubstr("FontUri=\"" + Utf16ToUtf8(consumer->created.at(0)) + "\""));
  // A negative whole-number OriginX starts the run to the left of the point the transform moves
  // to, so the text sits centred on it.
  EXPECT_TRUE(std::regex_search(markup, std::regex("OriginX=\"-[1-9][0-9]*\\.00\"")));
  // Without outline, transparency alone does not draw anything behind the page.
  EXPECT_FALSE(overlay.DrawsBehind());
}

TEST_F(TextWatermarkTest, OutlinedTextIsNineCopiesAndWhenTransparentAlsoBehindThePage) {
  TextWatermarkOverlay opaque(TextParams(u"CONFIDENTIAL", 1, 0));
  const std::string once = Markup(opaque);
  // Outlined text is nine Glyphs, eight silver and one white, each fully opaque inside the markup.
  EXPECT_EQ(Count(once, "<Glyphs"), 9);
  EXPECT_EQ(Count(once, "Fill=\"#C0C0C0\""), 8);
  EXPECT_EQ(Count(once, "Fill=\"#ffffff\""), 1);
  EXPECT_EQ(Count(once, "Opacity=\"1.00\""), 9);
  EXPECT_THAT(once, StartsWith("<Canvas>"));
  EXPECT_FALSE(opaque.DrawsBehind());

  TextWatermarkOverlay transparent(TextParams(u"CONFIDENTIAL", 1, 1));
  const std::string front = Markup(transparent);
  // Transparent outlined text puts the half opacity on the enclosing canvas instead, and the
  // overlay also draws behind the page.
  EXPECT_THAT(front, StartsWith("<Canvas Opacity=\"0.5\">"));
  EXPECT_TRUE(transparent.DrawsBehind());
  const std::string behind = Markup(transparent, TRUE);
  // The behind markup repeats the nine glyphs without the half-opaque canvas.
  EXPECT_EQ(Count(behind, "<Glyphs"), 9);
  EXPECT_THAT(behind, Not(HasSubstr("Canvas Opacity")));
  // Both overlays share the font part of the first.
  EXPECT_EQ(consumer->created.size(), 1u);
  // The second overlay names the part the first one created, found through the shared cache.
  EXPECT_EQ(transparent.ResourceUri(), consumer->created.at(0));
}

TEST_F(TextWatermarkTest, DrawingBeforeTheFontIsAttachedIsPending) {
  TextWatermarkOverlay overlay(TextParams(u"x", 0, 0));
  const float size[2] = {816, 1056};
  // Without AttachResource there is no font part yet, so Draw returns E_PENDING before it needs an
  // imageable area.
  EXPECT_EQ(overlay.Draw(size, nullptr), E_PENDING);
}

}  // namespace
}  // namespace kx
