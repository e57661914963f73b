// The preparation filter on jobs of fake parts with the driver's print ticket service: which
// tickets are rewritten at which level, which pages are rewritten, and that a job with nothing
// to do passes unchanged.
#include "prep_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_pipeline.h"
#include "kx/utf16.h"
#include "layout_fakes.h"
#include "scripted_provider.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using test::LayoutConsumer;
using test::TestPage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// An A4-sized page of 793.76 by 1122.56 with one path; the tests tell a rewritten page by its new
// start tag and canvas.
constexpr char kPageMarkup[] =
    "<FixedPage Width=\"793.76\" Height=\"1122.56\" xmlns=\"http://schemas.microsoft.com/xps/"
    "2005/06\" xml:lang=\"en-US\"><Path Data=\"M 10,10 L 100,10 L 100,100 Z\" "
    "Fill=\"#FF0000\"/></FixedPage>";

// Builds a PageScaling feature with the given option, a scale of 50 with zero offsets, the
// alignment (the psk: prefix is added here, while the option carries its own), and a nested
// kx:FitMediaSize target of Letter at 215900 by 279400 microns.
std::u16string Scaling(const char16_t* option, const char16_t* alignment = u"Center") {
  return std::u16string(u"<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"") + option +
         u"\"><psf:ScoredProperty name=\"psk:Scale\"><psf:Value xsi:type=\"xsd:integer\">50"
         u"</psf:Value></psf:ScoredProperty><psf:ScoredProperty name=\"psk:OffsetWidth\">"
         u"<psf:Value xsi:type=\"xsd:integer\">0</psf:Value></psf:ScoredProperty>"
         u"<psf:ScoredProperty name=\"psk:OffsetHeight\"><psf:Value xsi:type=\"xsd:integer\">0"
         u"</psf:Value></psf:ScoredProperty></psf:Option><psf:Feature "
         u"name=\"psk:ScaleOffsetAlignment\"><psf:Option name=\"psk:" +
         alignment +
         u"\"/></psf:Feature><psf:Feature name=\"kx:FitMediaSize\"><psf:Option "
         u"name=\"psk:NorthAmericaLetter\"><psf:ScoredProperty name=\"psk:FitMediaSizeWidth\">"
         u"<psf:Value xsi:type=\"xsd:integer\">215900</psf:Value></psf:ScoredProperty>"
         u"<psf:ScoredProperty name=\"psk:FitMediaSizeHeight\"><psf:Value "
         u"xsi:type=\"xsd:integer\">279400</psf:Value></psf:ScoredProperty></psf:Option>"
         u"</psf:Feature></psf:Feature>";
}

// Turns the page size correction On; the rewritten page ticket is expected to carry Off.
constexpr char16_t kCorrectPageSize[] =
    u"<psf:Property name=\"kx:PageScalingData\"><psf:Property name=\"kx:CorrectFixedPageSize\">"
    u"<psf:Value xsi:type=\"xsd:string\">On</psf:Value></psf:Property></psf:Property>";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The text of the option of the first feature of that name.
std::string OptionOf(const std::string& ticket, const std::string& feature) {
  // Searches for the feature's start tag directly followed by an option; a feature written any
  // other way reads as absent.
  const std::size_t at = ticket.find("<psf:Feature name=\"" + feature + "\"><psf:Option name=\"");
  if (at == std::string::npos) return "(absent)";
  // 18 is the length of <psf:Option name=", so start lands on the option's first character.
  const std::size_t start = ticket.find("<psf:Option name=\"", at) + 18;
  return ticket.substr(start, ticket.find('"', start) - start);
}

std::string TicketOf(IPartPrintTicket* ticket) {
  // A null ticket reads as an empty string, so a part with no ticket compares equal to "".
  return ticket ? static_cast<test::FakePrintTicketPart*>(ticket)->Content() : "";
}

template <class Part>
std::string NameOfTicket(Part* part) {
  ComPtr<IPartPrintTicket> ticket;
  part->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  return ticket ? Utf16ToUtf8(static_cast<test::FakePrintTicketPart*>(ticket.Get())->Uri()) : "";
}

class PrepFilterTest : public test::ComApartmentTest {
 protected:
  // One sequence with jobTicket, one document with documentTicket, and pages whose tickets
  // pageTicket gives by number (1-based); empty texts are no ticket.
  HRESULT Run(const std::u16string& jobTicket, const std::u16string& documentTicket, int pages,
              std::function<std::u16string(int)> pageTicket = nullptr) {
    // The provider gets the parts in this order: the package, the sequence, the document, then
    // each page.
    std::vector<ComPtr<IUnknown>> parts;
    parts.emplace_back(MakeComObject<test::FakeXpsDocument>().Get());
    sequence = MakeComObject<test::FakeFixedDocumentSequence>(u"/FDS.fdseq");
    // An empty text leaves the part without a ticket, which later checks read back as an empty
    // name.
    if (!jobTicket.empty()) sequence->SetPrintTicket(Ticket(u"/job.xml", jobTicket).Get());
    parts.emplace_back(sequence.Get());
    document = MakeComObject<test::FakeFixedDocument>(u"/Documents/1/FD.fdoc");
    if (!documentTicket.empty())
      document->SetPrintTicket(Ticket(u"/document.xml", documentTicket).Get());
    parts.emplace_back(document.Get());
    for (int p = 1; p <= pages; ++p) {
      auto page = MakeComObject<TestPage>(
          Utf8ToUtf16("/Documents/1/Pages/" + std::to_string(p) + ".fpage"), kPageMarkup);
      const std::u16string body = pageTicket ? pageTicket(p) : std::u16string();
      if (!body.empty()) page->SetPrintTicket(Ticket(u"/page.xml", body).Get());
      // Pages are kept in inputs so their output streams and tickets can be read after the run.
      inputs.push_back(page);
      parts.emplace_back(page.Get());
    }
    auto provider = MakeComObject<test::ScriptedProvider>(std::move(parts));
    auto communicator = MakeComObject<test::FakeCommunicator>(provider.Get(), consumer.Get());
    auto bag = MakeComObject<pipeline::PropertyBag>();
    bag->SetString(u"PrinterName", u"Kexley Inkjet");
    // The property bag carries a printer name and the driver's default ticket as the user ticket.
    test::SetUserTicket(*bag.Get(), ReadFile(KX_DRIVER_DIR "/default_ticket.xml"));
    auto manager = MakeComObject<test::FakeManagerControl>();
    // Attach takes over the reference that new created, so the filter is not left with an extra
    // count.
    filter = ComPtr<PrepFilter>::Attach(new PrepFilter);
    const HRESULT hr = filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get());
    // A failed initialization is returned without starting; the tests read every result right
    // after StartOperation returns.
    return FAILED(hr) ? hr : filter->StartOperation();
  }

  static ComPtr<test::FakePrintTicketPart> Ticket(const char16_t* name,
                                                  const std::u16string& body) {
    // TicketXml wraps the body in a whole ticket, stored as UTF-8.
    return MakeComObject<test::FakePrintTicketPart>(name, Utf16ToUtf8(test::TicketXml(body)));
  }

  std::string SequenceTicket() {
    ComPtr<IPartPrintTicket> ticket;
    sequence->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
    return TicketOf(ticket.Get());
  }
  std::string DocumentTicket() {
    ComPtr<IPartPrintTicket> ticket;
    document->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
    return TicketOf(ticket.Get());
  }

  ComPtr<test::FakeFixedDocumentSequence> sequence;
  ComPtr<test::FakeFixedDocument> document;
  std::vector<ComPtr<TestPage>> inputs;
  ComPtr<LayoutConsumer> consumer = MakeComObject<LayoutConsumer>();
  ComPtr<PrepFilter> filter;
};

TEST_F(PrepFilterTest, AJobWithNothingToDoPassesEveryPartUnchanged) {
  ASSERT_EQ(Run(Scaling(u"psk:None"), Scaling(u"psk:None"), 2,
                [](int page) { return page == 1 ? Scaling(u"psk:None") : std::u16string(); }),
            S_OK);
  // Every part is sent on in its original order, and none is given a new ticket.
  EXPECT_THAT(consumer->sent,
              ElementsAre("sequence", "document /Documents/1/FD.fdoc",
                          "page /Documents/1/Pages/1.fpage", "page /Documents/1/Pages/2.fpage"));
  EXPECT_EQ(NameOfTicket(sequence.Get()), "/job.xml");
  EXPECT_EQ(NameOfTicket(document.Get()), "/document.xml");
  for (const auto& page : inputs) {
    // An empty output means the page went on as it came rather than being rewritten.
    EXPECT_THAT(page->output->bytes, IsEmpty());
    EXPECT_THAT(NameOfTicket(page.Get()), Not(StartsWith("/PT_SC")));
  }
}

TEST_F(PrepFilterTest, FitToPaperRewritesTheJobTicketAndEveryPageOntoTheTargetPaper) {
  ASSERT_EQ(Run(Scaling(u"kx:FitToPaper"), u"", 2,
                [](int page) { return page == 2 ? Scaling(u"kx:FitToPaper") : std::u16string(); }),
            S_OK);
  // The job ticket is replaced: it names Letter and asks for no further scaling, matching pages
  // that are already scaled.
  EXPECT_THAT(NameOfTicket(sequence.Get()), StartsWith("/PT_SC_JOB_"));
  const std::string job = SequenceTicket();
  EXPECT_EQ(OptionOf(job, "psk:PageMediaSize"), "psk:NorthAmericaLetter");
  EXPECT_EQ(OptionOf(job, "psk:PageScaling"), "psk:None");
  EXPECT_THAT(job, HasSubstr("<psf:Value xsi:type=\"xsd:string\">Off</psf:Value>"));
  // The document has no ticket of its own: it keeps none.
  EXPECT_EQ(NameOfTicket(document.Get()), "");

  for (const auto& page : inputs) {
    // Both pages, even the first with no ticket of its own, are rewritten onto Letter at 816.01 by
    // 1056.01 with the 0.939100 fit that Letter's imageable height over A4's gives.
    EXPECT_THAT(page->output->bytes,
                HasSubstr("<FixedPage Width=\"816.01\" Height=\"1056.01\" xmlns="));
    EXPECT_THAT(page->output->bytes, HasSubstr("<Canvas RenderTransform=\"0.939100,"));
  }
  // Only the page with a ticket of its own gets the rewritten ticket.
  EXPECT_EQ(NameOfTicket(inputs[0].Get()), "");
  EXPECT_THAT(NameOfTicket(inputs[1].Get()), StartsWith("/PT_SC_"));
  const std::string page = TicketOf(inputs[1]->Ticket().Get());
  EXPECT_EQ(OptionOf(page, "psk:PageMediaSize"), "psk:NorthAmericaLetter");
  EXPECT_EQ(OptionOf(page, "psk:PageScaling"), "psk:None");
}

TEST_F(PrepFilterTest, ADocumentTicketIsRewrittenOnlyWhenTheDocumentHasOne) {
  // Only the document carries a ticket, so the sequence keeps none and the document's rewritten
  // ticket keeps A4 with scaling set to None.
  ASSERT_EQ(Run(u"", Scaling(u"psk:CustomSquare", u"TopLeft"), 1), S_OK);
  EXPECT_EQ(NameOfTicket(sequence.Get()), "");
  EXPECT_THAT(NameOfTicket(document.Get()), StartsWith("/PT_SC_DOC_"));
  EXPECT_EQ(OptionOf(DocumentTicket(), "psk:PageScaling"), "psk:None");
  EXPECT_EQ(OptionOf(DocumentTicket(), "psk:PageMediaSize"), "psk:ISOA4");
  // Half size from the imageable origin; the page keeps the ticket's A4.
  EXPECT_THAT(inputs[0]->output->bytes, HasSubstr("Width=\"793.71\" Height=\"1122.53\""));
  // 5.67 is 11.34 − 0.5 × 11.34: half size about the imageable origin, with top-left alignment
  // adding no slack.
  EXPECT_THAT(
      inputs[0]->output->bytes,
      HasSubstr("<Canvas RenderTransform=\"0.500000,0.000000,0.000000,0.500000,5.67,5.67\""));
}

TEST_F(PrepFilterTest, APageSizeToCorrectIsRewrittenWithoutAnyScaling) {
  // The page's ticket asks only for the size correction: the page goes from 793.76 by 1122.56 to
  // A4's 793.71 by 1122.53 under an identity canvas, and its ticket's correction turns Off.
  ASSERT_EQ(Run(u"", u"", 1, [](int) { return std::u16string(kCorrectPageSize); }), S_OK);
  EXPECT_THAT(inputs[0]->output->bytes,
              HasSubstr("Width=\"793.71\" Height=\"1122.53\" xmlns=\"http://schemas.microsoft.com/"
                        "xps/2005/06\" xml:lang=\"en-US\"><Canvas "
                        "RenderTransform=\"1.000000,0.000000,0.000000,1.000000,0.00,0.00\""));
  EXPECT_THAT(TicketOf(inputs[0]->Ticket().Get()),
              HasSubstr("name=\"kx:CorrectFixedPageSize\"><psf:Value "
                        "xsi:type=\"xsd:string\">Off</psf:Value>"));
}

}  // namespace
}  // namespace kx
