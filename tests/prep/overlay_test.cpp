// Overlays: which kind an overlay draws, its markup, and its resource part made once per job
// and attached to every page that needs it.
#include "overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "com_apartment_test.h"
#include "drawn_overlay.h"
#include "font_part_fakes.h"
#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "page_streams.h"

namespace kx {
namespace {

using test::DrawnOverlay;
using test::StreamPage;

// Returns the part's URI in UTF-8, or an empty string when the part is null, does not answer to
// IPartBase or cannot give its URI; the tests use it to tell which resource part a page received.
std::string PartUri(IUnknown* part) {
  ComPtr<IPartBase> base;
  UniqueBstr uri;
  if (!part || FAILED(ComPtr<IUnknown>(part).As(base)) ||
      FAILED(base->GetUri(uri.ResetAndGetAddressOf())))
    return "";
  return Utf16ToUtf8(uri.View());
}

TEST(GetOverlayKind, FollowsTheOptionTheItemAndWhatTheLineHoldsBesidesItsPrinter) {
  // Leaves params.kind at its default, while line sets kHeaderFooterOverlay; only the switch and
  // the chosen item's type vary.
  const auto watermark = [](int on, int type) {
    OverlayParams params;
    params.watermark.watermark = on;
    params.chosenItem.type = type;
    return params;
  };
  const auto line = [](int on, int date, int time, int id, const char16_t* custom, bool printer) {
    OverlayParams params;
    params.kind = kHeaderFooterOverlay;
    params.headerFooter.headerFooter = on;
    params.headerFooter.dateFormat = date;
    params.headerFooter.timeFormat = time;
    params.headerFooter.idPrint = id;
    params.headerFooter.customName = custom;
    // printerHandle is non-null exactly when printer is true; the cases check that a date or time
    // alone draws nothing without one, while the user name still draws.
    params.printerHandle = printer ? &params : nullptr;
    return params;
  };
  const struct Case {
    const char* name;
    OverlayParams params;
    int kind;
  } cases[] = {
      {"watermark off", watermark(0, kWatermarkText), kDrawsNothing},
      {"text", watermark(1, kWatermarkText), kDrawsText},
      {"bitmap", watermark(1, kWatermarkBitmap), kDrawsBitmap},
      {"no item", watermark(1, kWatermarkNone), kDrawsNothing},
      {"line off", line(0, 0, 0, kIdUserName, u"", true), kDrawsNothing},
      {"date", line(1, 0, kDateTimeNone, kIdNone, u"", true), kDrawsText},
      {"date without a printer", line(1, 0, 3, kIdNone, u"", false), kDrawsNothing},
      {"user name without a printer", line(1, 0, 3, kIdUserName, u"", false), kDrawsText},
      {"empty custom name", line(1, kDateTimeNone, kDateTimeNone, kIdCustom, u"", true),
       kDrawsNothing},
      {"custom name", line(1, kDateTimeNone, kDateTimeNone, kIdCustom, u"Kex", true), kDrawsText},
  };
  for (const Case& c : cases) {
    // Starting at -1 means a call that leaves kind untouched fails every case.
    int kind = -1;
    EXPECT_EQ(GetOverlayKind(&c.params, &kind), S_OK);
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  int kind = 0;
  EXPECT_EQ(GetOverlayKind(nullptr, &kind), E_POINTER);
}

class OverlayTest : public test::ComApartmentTest {
 protected:
  ComPtr<test::FontPartConsumer> consumer = MakeComObject<test::FontPartConsumer>();
  ResourcePartCache cache;
};

TEST_F(OverlayTest, MarkupIsThereOnceDrawnAndBehindOnlyForOutlinedTransparentText) {
  OverlayParams params;
  params.watermark.watermark = 1;
  params.watermark.outlineText = 1;
  DrawnOverlay overlay(params, u"Glyphs");
  UniqueBstr text;
  EXPECT_EQ(overlay.GetMarkup(nullptr, FALSE), E_POINTER);
  // Before Draw there is no markup yet, so the request reports E_PENDING rather than giving an
  // empty string.
  EXPECT_EQ(overlay.GetMarkup(text.ResetAndGetAddressOf(), FALSE), E_PENDING);
  const float size[2] = {100, 200};
  const float area[4] = {1, 2, 3, 4};
  ASSERT_EQ(overlay.Draw(size, area), S_OK);
  EXPECT_FALSE(overlay.DrawsBehind());  // outlined but not transparent
  EXPECT_EQ(overlay.GetMarkup(text.ResetAndGetAddressOf(), FALSE), S_OK);
  EXPECT_EQ(Utf16ToUtf8(text.View()), "<Glyphs/>");
  // TRUE asks for the markup drawn behind the content; outlined text that is not transparent has
  // none, so this stays E_PENDING while the front markup is there.
  EXPECT_EQ(overlay.GetMarkup(text.ResetAndGetAddressOf(), TRUE), E_PENDING);
  EXPECT_TRUE(overlay.DrawsInFront());
}

TEST_F(OverlayTest, OnePartServesEveryPageOfTheSameKeyUnderItsFirstName) {
  auto first = MakeComObject<StreamPage>("");
  auto second = MakeComObject<StreamPage>("");
  // one and other share the font Arial, so the consumer creates one part for both and both report
  // its first name; another's Courier needs a second part.
  DrawnOverlay one(OverlayParams(), u"Glyphs", u"Arial");
  DrawnOverlay other(OverlayParams(), u"Glyphs", u"Arial");
  DrawnOverlay another(OverlayParams(), u"Glyphs", u"Courier");
  ASSERT_EQ(one.AttachResource(consumer.Get(), first.Get(), cache), S_OK);
  ASSERT_EQ(other.AttachResource(consumer.Get(), second.Get(), cache), S_OK);
  ASSERT_EQ(another.AttachResource(consumer.Get(), second.Get(), cache), S_OK);

  EXPECT_EQ(consumer->created, (std::vector<std::u16string>{u"/Resources/Arial_0.odttf",
                                                            u"/Resources/Courier_0.odttf"}));
  ASSERT_EQ(consumer->outputs.size(), 2u);
  // The part's bytes are written once, as "part", and its stream is closed.
  EXPECT_EQ(consumer->outputs[0]->bytes, "part");
  EXPECT_TRUE(consumer->outputs[0]->closed);
  EXPECT_EQ(one.ResourceUri(), u"/Resources/Arial_0.odttf");
  EXPECT_EQ(other.ResourceUri(), u"/Resources/Arial_0.odttf");
  ASSERT_EQ(first->receivedParts.size(), 1u);
  ASSERT_EQ(second->receivedParts.size(), 2u);
  // The same object reaches both pages, so the shared part is reused rather than made again.
  EXPECT_EQ(first->receivedParts[0].Get(), second->receivedParts[0].Get());
  EXPECT_EQ(PartUri(second->receivedParts[1].Get()), "/Resources/Courier_0.odttf");
}

TEST_F(OverlayTest, AnOverlayWhosePartFailsIsDroppedForThatPageOnly) {
  auto page = MakeComObject<StreamPage>("");
  DrawnOverlay overlay(OverlayParams(), u"Glyphs");
  consumer->failure = E_ACCESSDENIED;
  // A failed part creation returns its error, leaves no URI on the overlay and caches nothing
  // under the key.
  EXPECT_EQ(overlay.AttachResource(consumer.Get(), page.Get(), cache), E_ACCESSDENIED);
  EXPECT_TRUE(overlay.ResourceUri().empty());
  EXPECT_EQ(cache.Lookup(u"Font"), nullptr);
  consumer->failure = S_OK;
  page->setPagePartResult = E_FAIL;
  // With the part made, a page that refuses it still fails the call, and a null consumer is turned
  // away with E_POINTER.
  EXPECT_EQ(overlay.AttachResource(consumer.Get(), page.Get(), cache), E_FAIL);
  EXPECT_EQ(overlay.AttachResource(nullptr, page.Get(), cache), E_POINTER);
}

}  // namespace
}  // namespace kx
