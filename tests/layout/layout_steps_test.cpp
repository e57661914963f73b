// Steps of the layout filter on a job set up by hand: what a ticket that never went through the
// print ticket service's validation can ask for, and the sheet state machine in states the
// filter's own planning rarely reaches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kx/utf16.h"
#include "layout_fakes.h"
#include "open_sheet.h"
#include "settings_reconciler.h"
#include "sheet_writer.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using ::testing::ElementsAre;

constexpr char kPageMarkup[] =
    "<FixedPage Width=\"793.76\" Height=\"1122.56\" xmlns=\"http://schemas.microsoft.com/xps/"
    "2005/06\" xml:lang=\"en-US\"><Path Data=\"M 10,10 L 100,10 L 100,100 Z\" "
    "Fill=\"#FF0000\"/></FixedPage>";

class LayoutStepsTest : public test::ComApartmentTest {
 protected:
  // The ticket as it is, not merged with the device's defaults nor checked against them.
  void UseTicket(const std::u16string& body) {
    job.currentTicket = test::LoadTicketDom(test::TicketXml(body));
  }

  PrintTicketManager manager;  // without a user ticket: no capabilities, no merging
  LayoutJob job{manager};
  ComPtr<test::LayoutConsumer> consumer = MakeComObject<test::LayoutConsumer>();
};

std::u16string Integer(std::u16string_view feature, std::u16string_view scored, int value) {
  return u"<psf:Feature name=\"psk:" + std::u16string(feature) +
         u"\"><psf:Option><psf:ScoredProperty name=\"psk:" + std::u16string(scored) +
         u"\"><psf:Value xsi:type=\"xsd:integer\">" + Utf8ToUtf16(std::to_string(value)) +
         u"</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
}

// More pages per sheet or sheets per page than the device offers are laid out as its largest.
TEST_F(LayoutStepsTest, CountsBeyondTheDeviceAreHeldToItsLargest) {
  const struct {
    bool poster;
    int asked, laidOut;
    int side;  // of a poster's grid
  } cases[] = {{false, 1000, 25, 0}, {false, 2147483647, 25, 0}, {false, 26, 25, 0},
               {false, 7, 9, 0},     {true, 1000, 25, 5},        {true, 2147483647, 25, 5},
               {true, 26, 25, 5},    {true, 16, 16, 4},          {true, 2, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.poster ? "poster " : "N-up ") + std::to_string(c.asked));
    job.Reset();
    if (c.poster) {
      UseTicket(Integer(u"PagePoster", u"SheetsPerPage", c.asked));
      ASSERT_EQ(SettingsReconciler(job, kPageScope, consumer.Get()).Reconcile(), S_OK);
      EXPECT_EQ(job.poster.record.sheetsPerPage, c.laidOut);
      EXPECT_EQ(job.poster.columns, c.side);
    } else {
      UseTicket(Integer(u"JobNUpAllDocumentsContiguously", u"PagesPerSheet", c.asked));
      ASSERT_EQ(SettingsReconciler(job, kJobScope, consumer.Get()).Reconcile(), S_OK);
      EXPECT_EQ(job.nup.record.pagesPerSheet, c.laidOut);
    }
  }
}

// A slot that opens a sheet while one is still open ends that sheet as a flush would: its side
// counts, and when it was the last sheet from the first tray, a blank back side follows it.
TEST_F(LayoutStepsTest, ASheetClosedByTheNextStillEndsTheFirstTrayPages) {
  job.binding.duplex = {0, kLongEdgeAutomatic, 1, 0, 0};
  job.leadingPages = 1;
  job.page = ComPtr<IFixedPage>(MakeComObject<test::TestPage>(u"/1.fpage", kPageMarkup).Get());
  ASSERT_EQ(OpenNewSheet(consumer.Get(), 100, 100, AffineMatrix(), job.partNames, &job.openSheet),
            S_OK);
  SheetSlot slot = SheetSlot::Page();
  slot.opensSheet = true;
  job.slots.push_back(slot);

  ASSERT_EQ(SheetWriter(job, consumer.Get()).Write(), S_OK);
  EXPECT_THAT(consumer->PageKinds(), ElementsAre("LO_NUpPage", "LO_Empty", "LO_NUpPage"));
  EXPECT_EQ(job.binding.sideCounter, 3);
  EXPECT_EQ(job.leadingPages, 0);
  EXPECT_FALSE(job.openSheet.IsOpen());
}

}  // namespace
}  // namespace kx
