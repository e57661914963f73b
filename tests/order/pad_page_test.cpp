// Pad pages made from model pages, and their names.
#include "pad_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "com_apartment_test.h"
#include "kx/utf16.h"
#include "layout_fakes.h"
#include "recording_consumer.h"

namespace kx {
namespace {

using test::LayoutConsumer;
using test::TestPage;

// Make builds a model page named /Pages/1.fpage, asks CreatePadPage for a pad through the
// consumer, and on success reads back the markup written to the pad page of the returned name.
class PadPageTest : public test::ComApartmentTest {
 protected:
  // The pad page's markup, or the failure.
  HRESULT Make(const std::string& model, std::string* markup) {
    auto page = MakeComObject<TestPage>(u"/Pages/1.fpage", model);
    ComPtr<IFixedPage> pad;
    const HRESULT hr = CreatePadPage(consumer.Get(), page.Get(), names, &pad);
    if (SUCCEEDED(hr)) {
      const std::string name = test::PartName(pad.Get());
      *markup = consumer->Page(name)->output->bytes;
      // The pad's stream must be closed once the pad page exists.
      EXPECT_TRUE(consumer->Page(name)->output->closed);
    }
    return hr;
  }

  ComPtr<LayoutConsumer> consumer = MakeComObject<LayoutConsumer>();
  // Shared by every Make call in a test, as one job's names would be.
  PadPageNames names;
};

TEST_F(PadPageTest, APadPageIsTheModelsPageElementWithItsAttributesAndNothingElse) {
  const struct {
    const char* model;
    const char* pad;
  } cases[] = {
      {"<FixedPage Width=\"816\" Height=\"1056\" xml:lang=\"de-DE\"><Path Data=\"M 0,0 L 9,9\"/>"
       "<Glyphs UnicodeString=\"Hello\"/></FixedPage>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
       "<FixedPage Width=\"816\" Height=\"1056\" xml:lang=\"de-DE\"/>"},
      // Attribute values come back escaped as they went in.
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FixedPage Width=\"10\" Height=\"20\" "
       "Name=\"a&amp;b&lt;&quot;c\">\n  <Canvas><FixedPage Width=\"1\"/></Canvas>\n</FixedPage>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
       "<FixedPage Width=\"10\" Height=\"20\" Name=\"a&amp;b&lt;&quot;c\"/>"},
  };
  for (const auto& c : cases) {
    std::string markup;
    ASSERT_EQ(Make(c.model, &markup), S_OK) << c.model;
    EXPECT_EQ(markup, c.pad);
  }
}

TEST_F(PadPageTest, AModelWithoutAPageElementOrWellFormedMarkupGivesNoPadPage) {
  // These are a model whose root is not FixedPage, an unterminated FixedPage tag and empty markup.
  for (const char* model : {"<Canvas Width=\"10\"/>", "<FixedPage Width=\"10\"", ""}) {
    std::string markup;
    const HRESULT hr = Make(model, &markup);
    EXPECT_TRUE(FAILED(hr)) << model;
  }
  std::string markup;
  // A model without a page element gives this exact HRESULT, not just any failure.
  EXPECT_EQ(Make("<Canvas/>", &markup), MakeHResult(0x8007000D));
  // Even a valid model gives no pad page when the consumer cannot make a new page; the consumer's
  // error is returned unchanged.
  consumer->newPageFailure = E_ACCESSDENIED;
  EXPECT_EQ(Make("<FixedPage/>", &markup), E_ACCESSDENIED);
}

// The tick count does not move between two pad pages made at once.
TEST(PadPageNamesTest, NamesFollowThePatternAndNeverRepeatWithinAJob) {
  PadPageNames names;
  std::set<std::u16string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::u16string name = names.Next();
    EXPECT_THAT(Utf16ToUtf8(name), ::testing::MatchesRegex("/Pad_page_[0-9]+_[0-9]+\\.xaml"));
    // insert's second member is false for a repeat, and the message then prints the repeated name.
    EXPECT_TRUE(seen.insert(name).second) << Utf16ToUtf8(name);
  }
}

}  // namespace
}  // namespace kx
