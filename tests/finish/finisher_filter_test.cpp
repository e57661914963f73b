// The finisher filter on a job of fake parts, with the driver's print ticket service: which
// pages are rewritten, and which tickets go on with their media turned.
#include "finisher_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_pipeline.h"
#include "fake_ticket_part.h"
#include "finisher_page_rewriter.h"
#include "kx/utf16.h"
#include "page_streams.h"
#include "recording_consumer.h"
#include "scripted_provider.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using test::StreamPage;
using test::TicketXml;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char kPageMarkup[] =
    "<FixedPage Width=\"793.76\" Height=\"1122.56\" xmlns=\"http://schemas.microsoft.com/xps/"
    "2005/06\" xml:lang=\"en-US\"><Path Data=\"M 10,10 L 100,10 L 100,100 Z\" "
    "Fill=\"#FF0000\"/></FixedPage>";

constexpr char16_t kMirrorWidth[] =
    u"<psf:Feature name=\"psk:PageMirrorImage\"><psf:Option name=\"psk:MirrorImageWidth\"/>"
    u"</psf:Feature>";
constexpr char16_t kTransverse[] =
    u"<psf:Property name=\"kx:PageMediaSizeData\"><psf:Property name=\"kx:TransverseMode\">"
    u"<psf:Value xsi:type=\"xsd:string\">On</psf:Value></psf:Property></psf:Property>";
constexpr char16_t kCutOut[] =
    u"<psf:Feature name=\"psk:PagePoster\"><psf:Option><psf:ScoredProperty "
    u"name=\"psk:SheetsPerPage\"><psf:Value xsi:type=\"xsd:integer\">4</psf:Value>"
    u"</psf:ScoredProperty></psf:Option><psf:Feature name=\"kx:PagePrintCutOutLine\">"
    u"<psf:Option name=\"kx:On\"/></psf:Feature></psf:Feature>";
constexpr char16_t kManualBin[] =
    u"<psf:Feature name=\"psk:PageInputBin\"><psf:Option name=\"psk:Manual\"/></psf:Feature>";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string TicketOf(IUnknown* part) {
  ComPtr<IFixedPage> page;
  ComPtr<IFixedDocumentSequence> sequence;
  ComPtr<IPartPrintTicket> ticket;
  if (SUCCEEDED(part->QueryInterface(IID_IFixedPage, page.ReleaseAndGetVoidAddressOf())))
    page->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  else if (SUCCEEDED(part->QueryInterface(IID_IFixedDocumentSequence,
                                          sequence.ReleaseAndGetVoidAddressOf())))
    sequence->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  return ticket ? static_cast<test::FakePrintTicketPart*>(ticket.Get())->Content() : "";
}

// The filter with the tickets its manager holds in view.
class InspectedFinisherFilter final : public FinisherFilter {
 public:
  std::u16string TicketText(int scope) {
    IXMLDOMDocument2* ticket = nullptr;
    return SUCCEEDED(ticketManager_.GetTicket(scope, &ticket)) ? test::DomXml(ticket) : u"";
  }
};

class FinisherFilterTest : public ::testing::Test {
 protected:
  // A job of one document whose sequence carries jobTicket (none when empty); pageTickets
  // gives each page's own ticket body, empty for a page without one.
  HRESULT Run(const std::u16string& jobTicket, std::vector<std::u16string> pageTickets) {
    std::vector<ComPtr<IUnknown>> parts;
    parts.emplace_back(MakeComObject<test::FakeXpsDocument>().Get());
    sequence = MakeComObject<test::FakeFixedDocumentSequence>(u"/FDS.fdseq");
    if (!jobTicket.empty()) sequence->SetPrintTicket(Ticket(jobTicket).Get());
    parts.emplace_back(sequence.Get());
    parts.emplace_back(MakeComObject<test::FakeFixedDocument>(u"/Documents/1/FD.fdoc").Get());
    for (const std::u16string& body : pageTickets) {
      auto page = MakeComObject<StreamPage>(markup);
      if (!body.empty()) page->SetPrintTicket(Ticket(body).Get());
      pages.push_back(page);
      parts.emplace_back(page.Get());
    }
    auto provider = MakeComObject<test::ScriptedProvider>(std::move(parts));
    auto communicator = MakeComObject<test::FakeCommunicator>(provider.Get(), consumer.Get());
    auto bag = MakeComObject<pipeline::PropertyBag>();
    bag->SetString(u"PrinterName", u"Kexley Inkjet");
    test::SetUserTicket(*bag.Get(), ReadFile(KX_DRIVER_DIR "/default_ticket.xml"));
    filter = ComPtr<InspectedFinisherFilter>::Attach(new InspectedFinisherFilter);
    const HRESULT hr = filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get());
    return FAILED(hr) ? hr : filter->StartOperation();
  }

  static ComPtr<test::FakePrintTicketPart> Ticket(const std::u16string& body) {
    return MakeComObject<test::FakePrintTicketPart>(u"/ticket.xml", Utf16ToUtf8(TicketXml(body)));
  }

  std::string markup = kPageMarkup;
  std::vector<ComPtr<StreamPage>> pages;
  ComPtr<test::FakeFixedDocumentSequence> sequence;
  ComPtr<test::RecordingConsumer> consumer = MakeComObject<test::RecordingConsumer>();
  ComPtr<InspectedFinisherFilter> filter;
  ComPtr<test::FakeManagerControl> manager = MakeComObject<test::FakeManagerControl>();
};

TEST_F(FinisherFilterTest, PagesWithoutAnyRequestGoOnAsTheyCame) {
  ASSERT_EQ(Run(u"", {u"", kManualBin}), S_OK);
  EXPECT_THAT(consumer->sent,
              ElementsAre("xpsdocument", "sequence /FDS.fdseq", "document /Documents/1/FD.fdoc",
                          StartsWith("page "), StartsWith("page ")));
  EXPECT_THAT(consumer->created, IsEmpty());
  for (const auto& page : pages) {
    EXPECT_THAT(page->output->bytes, IsEmpty());
    EXPECT_FALSE(page->output->closed);
  }
}

// A mirror on one page's ticket turns that page only, whatever came before or after it.
TEST_F(FinisherFilterTest, APageTicketsRequestTurnsThatPageOnly) {
  ASSERT_EQ(Run(u"", {u"", kMirrorWidth, u"", kManualBin}), S_OK);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_THAT(pages[0]->output->bytes, IsEmpty());
  EXPECT_THAT(pages[1]->output->bytes, HasSubstr("<Canvas RenderTransform=\"-1,0,0,1,793.76,0\">"));
  EXPECT_TRUE(pages[1]->output->closed);
  EXPECT_THAT(pages[2]->output->bytes, IsEmpty());
  EXPECT_THAT(pages[3]->output->bytes, IsEmpty());
  // No transverse request: no ticket is written for anyone.
  EXPECT_THAT(consumer->created, IsEmpty());
}

// Transverse feeding on the job: the job goes on with the media fed across, every page is
// turned, and of the pages only those with their own ticket get a ticket written.
TEST_F(FinisherFilterTest, TransverseFeedingTurnsEveryPageAndTheTicketsThatAskForIt) {
  ASSERT_EQ(Run(kTransverse, {u"", kManualBin, u""}), S_OK);
  EXPECT_THAT(consumer->created,
              ElementsAre(StartsWith("new /PT_FI_JOB_"), StartsWith("new /PT_FI_")));
  const std::string job = TicketOf(sequence.Get());
  EXPECT_THAT(job, HasSubstr("MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">297000"));
  EXPECT_THAT(job, HasSubstr("MediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">210000"));
  for (const auto& page : pages) {
    EXPECT_THAT(page->output->bytes,
                HasSubstr("<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                          "xml:lang=\"en-US\" Width=\"1122.56\" Height=\"793.76\"><Canvas "
                          "RenderTransform=\"0,1,-1,0,1122.56,0\">"));
  }
  EXPECT_THAT(TicketOf(pages[0].Get()), IsEmpty());
  const std::string own = TicketOf(pages[1].Get());
  EXPECT_THAT(own, HasSubstr("MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">297000"));
  EXPECT_THAT(own, HasSubstr("psk:Manual"));
  EXPECT_THAT(TicketOf(pages[2].Get()), IsEmpty());
  // The ticket lent for the pages without their own was read, never changed.
  EXPECT_EQ(filter->TicketText(kPageScope), filter->TicketText(kDocumentScope));
}

// Cut-out marks along the printable area the device reports for the page's media: A4 with
// 3 mm margins at the sides and top.
TEST_F(FinisherFilterTest, CutOutMarksFollowTheDevicesPrintableArea) {
  ASSERT_EQ(Run(kCutOut, {u""}), S_OK);
  const std::string page = pages[0]->output->bytes;
  EXPECT_THAT(page, HasSubstr("Height=\"1122.56\"><Canvas Clip=\"M 11.34,11.34 h 771.03 v "));
  EXPECT_THAT(page, HasSubstr("<Path Stroke=\"#000000\" StrokeThickness=\"0.32\" Data=\"M "
                              "11.98,11.98 v "));
  EXPECT_THAT(page, ::testing::EndsWith("\" /></FixedPage>"));
}

TEST_F(FinisherFilterTest, APageThatCannotBeTurnedEndsTheJobUnsent) {
  markup = "<FixedPage Height=\"1122.56\" xmlns=\"http://schemas.microsoft.com/xps/2005/06\"/>";
  EXPECT_EQ(Run(kMirrorWidth, {u""}), kInvalidPageSize);
  EXPECT_THAT(consumer->sent,
              ElementsAre("xpsdocument", "sequence /FDS.fdseq", "document /Documents/1/FD.fdoc"));
  EXPECT_THAT(manager->shutdownRequests, ElementsAre(kInvalidPageSize));
}

}  // namespace
}  // namespace kx
