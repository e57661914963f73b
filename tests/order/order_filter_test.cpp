// The order filter on jobs of fake parts with the driver's print ticket service: which pages
// reach the writer in which order, the pad pages it makes and what it does when it cannot.
#include "order_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "booklet_mode.h"
#include "fake_pipeline.h"
#include "kx/utf16.h"
#include "layout_fakes.h"
#include "recording_consumer.h"
#include "scripted_provider.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using test::LayoutConsumer;
using test::TestPage;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// An A4 page with some content that the pad pages made from it must not have.
constexpr char kPageMarkup[] =
    "<FixedPage Width=\"793.76\" Height=\"1122.56\" xmlns=\"http://schemas.microsoft.com/xps/"
    "2005/06\" xml:lang=\"en-US\"><Canvas><Glyphs UnicodeString=\"Page\" OriginX=\"96\" "
    "OriginY=\"96\" FontRenderingEmSize=\"12\" FontUri=\"/font.odttf\"/></Canvas></FixedPage>";

// A job binding feature with the given option (prefix included) and booklet method.
std::u16string Binding(const char16_t* option, const char16_t* method = u"AllPagesAtOnce",
                       const char16_t* sheets = nullptr) {
  // Nests the booklet method inside the binding feature, e.g. Binding(u"psk:Booklet",
  // u"DivideIntoSets", u"2") asks for a booklet split into sets of 2 sheets. The method gets the
  // "kx:" prefix but the option does not.
  std::u16string body =
      std::u16string(u"<psf:Feature name=\"psk:JobBindAllDocuments\"><psf:Option name=\"") +
      option + u"\"/><psf:Feature name=\"kx:BookletPrintingMethod\"><psf:Option name=\"kx:" +
      method + u"\"/></psf:Feature></psf:Feature>";
  // The sheet count is added as a ParameterInit only when it is given.
  if (sheets)
    body += std::u16string(
                u"<psf:ParameterInit name=\"kx:JobBindBookletDivideSheets\">"
                u"<psf:Value xsi:type=\"xsd:integer\">") +
            sheets + u"</psf:Value></psf:ParameterInit>";
  return body;
}

// The option gets the "psk:" prefix and the mode becomes the DuplexMode scored property, e.g.
// Duplex(u"TwoSidedShortEdge", u"Manual").
std::u16string Duplex(const char16_t* option, const char16_t* mode) {
  return std::u16string(
             u"<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\">"
             u"<psf:Option name=\"psk:") +
         option +
         u"\"><psf:ScoredProperty name=\"psk:DuplexMode\"><psf:Value xsi:type=\"xsd:string\">" +
         mode + u"</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
}

// A setting inside kx:JobSettingData; the tests give pages different values so that the value
// changes partway through a job.
std::u16string DivideCondition(const char16_t* value) {
  return std::u16string(
             u"<psf:Property name=\"kx:JobSettingData\"><psf:Property name=\"kx:DivideCondition\">"
             u"<psf:Value xsi:type=\"xsd:string\">") +
         value + u"</psf:Value></psf:Property></psf:Property>";
}

// Both tickets use the default AllPagesAtOnce method, so the whole job is one booklet.
const std::u16string kBookletTicket = Binding(u"psk:Booklet");
const std::u16string kReverseFlipTicket = Binding(u"kx:BookletReverseFlip");

// If the file cannot be opened, nothing is read and the result is an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A page that fails chosen calls of GetStream or GetPrintTicket (1-based, counted per method)
// and otherwise answers as the TestPage it wraps.
class FlakyPage final : public test::FakeTicketedPart<IFixedPage> {
 public:
  FlakyPage(std::u16string uri, ComPtr<TestPage> page)
      : FakeTicketedPart(std::move(uri)), page_(std::move(page)) {}

  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    // The counter moves on every call, failing or not, so streamFailures {1, 3} fails the first
    // and third calls and passes the second to the wrapped page.
    return Fails(streamFailures, ++streamCalls) ? kFailure : page_->GetStream(stream);
  }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override {
    if (Fails(ticketFailures, ++ticketCalls)) return kFailure;
    return FakeTicketedPart::GetPrintTicket(ticket);
  }
  // The filter under test is expected not to need these.
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteResource(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }

  // Tests compare Run's result with this value to show that the failure came back unchanged.
  static constexpr HRESULT kFailure = E_ACCESSDENIED;
  std::vector<int> streamFailures;
  std::vector<int> ticketFailures;
  int streamCalls = 0;
  int ticketCalls = 0;

 private:
  // A linear search; the lists hold a few call numbers.
  static bool Fails(const std::vector<int>& calls, int call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  ComPtr<TestPage> page_;
};

// The filter with its settings in reach.
class InspectedOrderFilter final : public OrderFilter {
 public:
  using OrderFilter::pendingPages_;
  using OrderFilter::sheetsPerSet_;
};

// Tests set markup, flaws and beforePart before calling Run. Tests that run several jobs make a
// fresh consumer for each run, so SentPages shows only the latest run; the manager is kept across
// runs.
class OrderFilterTest : public ::testing::Test {
 protected:
  struct Job {
    std::u16string ticket;                            // job ticket body; none when empty
    std::vector<int> documents;                       // pages of each document
    std::vector<std::u16string> documentTickets{};    // by document; none when empty or missing
    std::function<std::u16string(int)> pageTicket{};  // body by page number (1-based)
  };

  // Runs the job; pages are numbered across documents from 1 and named by that number.
  HRESULT Run(const Job& job) {
    // The provider hands out parts in this order: XPS document, sequence, then each document
    // followed by its pages. beforePart's indexes follow this order.
    std::vector<ComPtr<IUnknown>> parts;
    parts.emplace_back(MakeComObject<test::FakeXpsDocument>().Get());
    auto sequence = MakeComObject<test::FakeFixedDocumentSequence>(u"/FDS.fdseq");
    // The job ticket goes on the sequence.
    if (!job.ticket.empty()) sequence->SetPrintTicket(Ticket(job.ticket).Get());
    parts.emplace_back(sequence.Get());
    int number = 0;
    for (std::size_t d = 0; d < job.documents.size(); ++d) {
      auto document = MakeComObject<test::FakeFixedDocument>(
          Utf8ToUtf16("/Documents/" + std::to_string(d + 1) + "/FD.fdoc"));
      // With documentTickets {u"", kBookletTicket}, only the second document gets a ticket.
      if (d < job.documentTickets.size() && !job.documentTickets[d].empty())
        document->SetPrintTicket(Ticket(job.documentTickets[d]).Get());
      parts.emplace_back(document.Get());
      // Numbering runs across documents: documents {2, 1} give pages 1 and 2 in the first document
      // and page 3 in the second.
      for (int p = 0; p < job.documents[d]; ++p) {
        ++number;
        const std::u16string name = u"/Pages/" + Utf8ToUtf16(std::to_string(number)) + u".fpage";
        auto page = MakeComObject<TestPage>(name, markup);
        ComPtr<IFixedPage> part(page.Get());
        // A flawed page is a FlakyPage wrapping the same TestPage, so stream calls that do not
        // fail still return that page's markup.
        if (const auto flaw = flaws.find(number); flaw != flaws.end()) {
          auto flakyPage = MakeComObject<FlakyPage>(name, page);
          flakyPage->streamFailures = flaw->second.streamFailures;
          flakyPage->ticketFailures = flaw->second.ticketFailures;
          part = ComPtr<IFixedPage>(flakyPage.Get());
        }
        const std::u16string body = job.pageTicket ? job.pageTicket(number) : u"";
        // The ticket is set on the part the filter receives, the FlakyPage wrapper when there is
        // one.
        if (!body.empty()) part->SetPrintTicket(Ticket(body).Get());
        parts.emplace_back(part.Get());
      }
    }
    provider = MakeComObject<test::ScriptedProvider>(std::move(parts));
    provider->beforePart = beforePart;
    auto communicator = MakeComObject<test::FakeCommunicator>(provider.Get(), consumer.Get());
    auto bag = MakeComObject<pipeline::PropertyBag>();
    bag->SetString(u"PrinterName", u"Kexley Inkjet");
    // Every run starts from the driver's default ticket as the user ticket.
    test::SetUserTicket(*bag.Get(), ReadFile(KX_DRIVER_DIR "/default_ticket.xml"));
    // Attach takes the raw pointer without an AddRef. The filter is kept in the fixture so that
    // tests can read its state after the run.
    filter = ComPtr<InspectedOrderFilter>::Attach(new InspectedOrderFilter);
    const HRESULT hr = filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get());
    // StartOperation runs only after a successful InitializeFilter; a failure of either one is
    // returned as it is.
    return FAILED(hr) ? hr : filter->StartOperation();
  }

  // Wraps the body in a whole ticket document with TicketXml and stores it as UTF-8 in a part
  // named /ticket.xml.
  static ComPtr<test::FakePrintTicketPart> Ticket(const std::u16string& body) {
    return MakeComObject<test::FakePrintTicketPart>(u"/ticket.xml",
                                                    Utf16ToUtf8(test::TicketXml(body)));
  }

  // The sent pages by number ("3"), pad pages as "pad".
  std::vector<std::string> SentPages() const {
    std::vector<std::string> pages;
    for (const std::string& name : consumer->sentPages)
      pages.push_back(name.starts_with("/Pad_page_") ? "pad" : name.substr(7, name.size() - 13));
    return pages;
  }

  std::string markup = kPageMarkup;
  struct Flaw {
    std::vector<int> streamFailures;
    std::vector<int> ticketFailures;
  };
  // Run makes each page listed here a FlakyPage.
  std::map<int, Flaw> flaws;  // pages made FlakyPages, by number
  // Runs before the provider hands out the part of that index (0 the XPS document, 1 the
  // sequence, then documents and pages in order).
  std::function<void(std::size_t)> beforePart;
  ComPtr<LayoutConsumer> consumer = MakeComObject<LayoutConsumer>();
  ComPtr<test::ScriptedProvider> provider;
  ComPtr<InspectedOrderFilter> filter;
  ComPtr<test::FakeManagerControl> manager = MakeComObject<test::FakeManagerControl>();
};

// One sheet holds four pages, so a count is padded up to a multiple of 4 and the pad pages take
// the highest page numbers. For 6 pages the order for 8 is 8,1,2,7,6,3,4,5, and 8 and 7 become
// pads. With manual duplex, 1 page is padded only to 2, the front side.
TEST_F(OrderFilterTest, BookletsArePaddedToWholeSheetsAndSentInFoldingOrder) {
  const std::u16string manual = Duplex(u"TwoSidedShortEdge", u"Manual");
  const struct {
    const char* name;
    std::u16string ticket;
    int pages;
    std::vector<std::string> sent;
  } cases[] = {
      {"booklet of 8", kBookletTicket, 8, {"8", "1", "2", "7", "6", "3", "4", "5"}},
      {"reverse flip of 8", kReverseFlipTicket, 8, {"1", "8", "7", "2", "3", "6", "5", "4"}},
      {"booklet of 6", kBookletTicket, 6, {"pad", "1", "2", "pad", "6", "3", "4", "5"}},
      {"reverse flip of 6", kReverseFlipTicket, 6, {"1", "pad", "pad", "2", "3", "6", "5", "4"}},
      {"booklet of 1", kBookletTicket, 1, {"pad", "1", "pad", "pad"}},
      {"reverse flip of 1", kReverseFlipTicket, 1, {"1", "pad", "pad", "pad"}},
      {"manual duplex of 1: only the front", kBookletTicket + manual, 1, {"pad", "1"}},
      {"manual duplex of 1, reverse flip", kReverseFlipTicket + manual, 1, {"1", "pad"}},
      {"manual duplex of 2: both sides", kBookletTicket + manual, 2, {"pad", "1", "2", "pad"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    consumer = MakeComObject<LayoutConsumer>();
    ASSERT_EQ(Run({c.ticket, {c.pages}}), S_OK);
    EXPECT_THAT(SentPages(), ElementsAreArray(c.sent));
    // Every run opens with the sequence and the first document before any page.
    EXPECT_THAT(std::vector(consumer->sent.begin(), consumer->sent.begin() + 2),
                ElementsAre("sequence", "document /Documents/1/FD.fdoc"));
  }
}

// One page is padded to 4, so three pad pages are expected, and the set of names proves all three
// are different.
TEST_F(OrderFilterTest, PadPagesAreBlankCopiesOfTheFirstPageWithItsTicketAndNamesOfTheirOwn) {
  ASSERT_EQ(Run({kBookletTicket, {1}}), S_OK);
  std::set<std::string> names;
  for (const std::string& name : consumer->sentPages) {
    if (!name.starts_with("/Pad_page_")) continue;
    EXPECT_THAT(name, ::testing::MatchesRegex("/Pad_page_[0-9]+_[0-9]+\\.xaml"));
    names.insert(name);
    TestPage* pad = consumer->Page(name);
    ASSERT_TRUE(pad);
    // The model's FixedPage element keeps its attributes but loses its content and gains an XML
    // declaration, and the stream is closed.
    EXPECT_EQ(pad->output->bytes,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><FixedPage Width=\"793.76\" "
              "Height=\"1122.56\" xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
              "xml:lang=\"en-US\"/>");
    EXPECT_TRUE(pad->output->closed);
    auto ticket = pad->Ticket();
    ASSERT_TRUE(ticket);
    // The pad page gets a ticket part of its own that still carries the job's booklet option.
    EXPECT_THAT(test::PartName(ticket.Get()), ::testing::StartsWith("/PT_OD_"));
    EXPECT_THAT(ticket->Content(), ::testing::HasSubstr("psk:Booklet"));
  }
  EXPECT_EQ(names.size(), 3u);
}

// Parts 0 to 2 are the XPS document, the sequence and the document; page n is part n + 2.
TEST_F(OrderFilterTest, ACompleteSetIsSentWhenTheFirstPageOfTheNextSetArrives) {
  std::map<int, std::size_t> sentWhenFetched;
  // Records how many pages were sent when the part for page n was fetched.
  beforePart = [&](std::size_t part) {
    sentWhenFetched[int(part) - 2] = consumer->sentPages.size();
  };
  ASSERT_EQ(Run({Binding(u"psk:Booklet", u"DivideIntoSets", u"2"), {10}}), S_OK);
  // Page 9 starts the second set of 2 sheets (8 pages), yet nothing goes out before it is fetched;
  // the first set goes out once page 9 has arrived, so 8 pages are out when page 10 is fetched.
  EXPECT_EQ(sentWhenFetched[9], 0u);
  EXPECT_EQ(sentWhenFetched[10], 8u);
  // The last 2 pages are padded to one sheet of 4.
  EXPECT_THAT(SentPages(), ElementsAre("8", "1", "2", "7", "6", "3", "4", "5",  //
                                       "pad", "9", "10", "pad"));

  consumer = MakeComObject<LayoutConsumer>();
  ASSERT_EQ(Run({Binding(u"psk:Booklet", u"DivideIntoSets", u"1"), {6}}), S_OK);
  // With 1 sheet per set, pages 1 to 4 go out as 4,1,2,3, and pages 5 and 6 are padded to 4.
  EXPECT_THAT(SentPages(), ElementsAre("4", "1", "2", "3", "pad", "5", "6", "pad"));
}

// The ticket service keeps the count between 1 and 50; a filter behind another device
// description may still see any number.
TEST_F(OrderFilterTest, ASetSizeThatIsNoPositiveCountOfSheetsMakesOneSetOfAllPages) {
  // 0 and the negative values are no positive count. INT_MAX / 4 + 1 is 536870912 sheets, and 4
  // pages a sheet gives 2147483648, one more than INT_MAX. Each value must give one booklet of the
  // 9 pages padded to 12.
  for (int sheets : {0, -1, INT_MIN, INT_MAX / 4 + 1, INT_MAX}) {
    SCOPED_TRACE(sheets);
    consumer = MakeComObject<LayoutConsumer>();
    beforePart = [&](std::size_t part) {
      // Part 3 is page 1, so the set size is overwritten after initialization has read the ticket
      // and before any page arrives.
      if (part == 3) filter->sheetsPerSet_ = sheets;
    };
    ASSERT_EQ(Run({Binding(u"psk:Booklet", u"DivideIntoSets", u"1"), {9}}), S_OK);
    EXPECT_THAT(SentPages(), ElementsAre("pad", "1", "2", "pad", "pad", "3", "4", "9",  //
                                         "8", "5", "6", "7"));
  }
}

TEST_F(OrderFilterTest, AChangeOfDivideConditionEndsTheBookletBeforeThePageThatChangesIt) {
  const auto divide = [](int page) { return DivideCondition(page <= 3 ? u"A" : u"B"); };
  ASSERT_EQ(Run({kBookletTicket, {5}, {}, divide}), S_OK);
  // Pages 1 to 3 are padded to 4 (pad,1,2,3), and pages 4 and 5 to another 4.
  EXPECT_THAT(SentPages(), ElementsAre("pad", "1", "2", "3", "pad", "4", "5", "pad"));

  // A page without the value after pages with one changes it too.
  consumer = MakeComObject<LayoutConsumer>();
  const auto dropped = [](int page) { return page <= 2 ? DivideCondition(u"A") : u""; };
  ASSERT_EQ(Run({kBookletTicket, {4}, {}, dropped}), S_OK);
  EXPECT_THAT(SentPages(), ElementsAre("pad", "1", "2", "pad", "pad", "3", "4", "pad"));
}

// A page ticket that cannot be merged fails any job that reads it: these never do.
TEST_F(OrderFilterTest, JobsThatAreNoBookletPassEveryPartOnAtOnceWithoutReadingPageTickets) {
  const std::u16string longEdge = kBookletTicket + Duplex(u"TwoSidedLongEdge", u"Automatic");
  for (const std::u16string& ticket : {Binding(u"psk:BindLeft"), longEdge, std::u16string()}) {
    consumer = MakeComObject<LayoutConsumer>();
    std::vector<std::size_t> sentWhenFetched;
    beforePart = [&](std::size_t) { sentWhenFetched.push_back(consumer->sent.size()); };
    // An unclosed Feature element that cannot be merged into a ticket.
    const auto broken = [](int) { return u"<psf:Feature name=\"psk:Broken\">"; };
    // Two documents, of 2 pages and 1 page, are used so that the second document passes through as
    // well.
    ASSERT_EQ(Run({ticket, {2, 1}, {}, broken}), S_OK);
    EXPECT_THAT(
        consumer->sent,
        ElementsAre("sequence", "document /Documents/1/FD.fdoc", "page /Pages/1.fpage",
                    "page /Pages/2.fpage", "document /Documents/2/FD.fdoc", "page /Pages/3.fpage"));
    // Each part is gone before the next one is fetched.
    EXPECT_THAT(sentWhenFetched, ElementsAre(0, 0, 1, 2, 3, 4, 5, 6));
  }
  consumer = MakeComObject<LayoutConsumer>();
  beforePart = nullptr;
  // The same broken page ticket under a booklet ticket must fail the run.
  EXPECT_TRUE(FAILED(Run({kBookletTicket, {1}, {}, [](int) {
                            return std::u16string(u"<psf:Feature name=\"psk:Broken\">");
                          }})));
}

TEST_F(OrderFilterTest, AJobBookletTakesThePagesOfEveryDocumentIntoTheFirst) {
  ASSERT_EQ(Run({kBookletTicket, {3, 2}}), S_OK);
  EXPECT_THAT(std::vector(consumer->sent.begin(), consumer->sent.begin() + 3),
              ElementsAre("sequence", "document /Documents/1/FD.fdoc",
                          ::testing::StartsWith("page /Pad_page_")));
  // All 5 pages are padded to 8 under the first document: 8,1,2,7,6,3,4,5 with 8, 7 and 6 as pads.
  EXPECT_THAT(SentPages(), ElementsAre("pad", "1", "2", "pad", "pad", "3", "4", "5"));
  // The sequence, one document and 8 pages: the second document is never sent.
  EXPECT_EQ(consumer->sent.size(), 2u + 8u);
}

TEST_F(OrderFilterTest, ADocumentThatAsksForABookletStartsOneAfterThePagesBeforeIt) {
  // No job ticket, so document 1 passes through; document 2's pages 3 and 4 become a booklet
  // padded to 4.
  ASSERT_EQ(Run({u"", {2, 2}, {u"", kBookletTicket}}), S_OK);
  EXPECT_THAT(consumer->sent,
              ElementsAre("sequence", "document /Documents/1/FD.fdoc", "page /Pages/1.fpage",
                          "page /Pages/2.fpage", "document /Documents/2/FD.fdoc",
                          ::testing::StartsWith("page /Pad_page_"), "page /Pages/3.fpage",
                          "page /Pages/4.fpage", ::testing::StartsWith("page /Pad_page_")));
}

// Page 1 is the model of every pad page: its markup is read for each pad page (GetStream), its
// ticket once on arrival and once for the pad pages (GetPrintTicket).
TEST_F(OrderFilterTest, ABookletThatCannotBePaddedToWholeSidesFailsAndSendsNothing) {
  const struct {
    const char* name;
    int pages;
    std::vector<int> streamFailures;
    std::vector<int> ticketFailures;
    HRESULT result;
    std::vector<std::string> sent;
  } cases[] = {
      {"no pad page of three", 1, {1, 2, 3}, {}, FlakyPage::kFailure, {}},
      {"the first of three pad pages missing", 1, {1}, {}, FlakyPage::kFailure, {}},
      {"the last pad page missing", 3, {1}, {}, FlakyPage::kFailure, {}},
      {"the middle of three missing", 1, {2}, {}, FlakyPage::kFailure, {}},
      {"no model ticket, odd", 3, {}, {2}, FlakyPage::kFailure, {}},
      // An even count goes out unpadded rather than not at all.
      {"no model ticket, even", 2, {}, {2}, S_OK, {"2", "1"}},
  };
  // The second GetPrintTicket call on page 1 is the one made for the pad pages; with 3 pages it
  // fails the run, and with 2 pages no pad is needed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    consumer = MakeComObject<LayoutConsumer>();
    flaws = {{1, {c.streamFailures, c.ticketFailures}}};
    ASSERT_EQ(Run({kBookletTicket, {c.pages}}), c.result);
    EXPECT_THAT(SentPages(), ElementsAreArray(c.sent));
    // A failed flush keeps what it holds: the pages and the pad pages it made.
    if (FAILED(c.result)) {
      // At least the job's own pages are still held after the failure.
      EXPECT_GE(filter->pendingPages_.size(), std::size_t(c.pages));
    }
  }
}

TEST(DecideBookletModeTest, ABookletNeedsShortEdgeDuplex) {
  // In: duplex source, option and mode, binding option. Out: order mode, binding option,
  // duplex source and option.
  const struct {
    int source, duplex, duplexMode, binding;
    int orderMode, bindingOption, outSource, outDuplex;
  } cases[] = {
      {0, kShortEdgeAutomatic, 1, kBooklet, kJobBooklet, kBooklet, 0, kShortEdgeAutomatic},
      {0, kShortEdgeManual, 2, kBookletReverseFlip, kJobBooklet, kBookletReverseFlip, 0,
       kShortEdgeManual},
      {0, kOneSided, 0, kBooklet, kPassThrough, kBindLeft, 0, kOneSided},
      {0, kLongEdgeManual, 2, kBookletReverseFlip, kPassThrough, kBindLeft, 0, kLongEdgeManual},
      {-1, kOneSided, 0, kBooklet, kJobBooklet, kBooklet, 0, kShortEdgeAutomatic},
      {-1, kOneSided, 0, kBindTop, kPassThrough, kBindTop, -1, kOneSided},
      {0, kShortEdgeAutomatic, 1, kBindRight, kPassThrough, kBindRight, 0, kShortEdgeAutomatic},
  };
  for (const auto& c : cases) {
    BindingSettings binding;
    binding.feature = 0;
    binding.binding = c.binding;
    binding.gutterControl = 1;
    // The source, the duplex option and the duplex mode come from the case; the last two fields
    // are 0 in every case.
    DuplexSettings duplex{c.source, c.duplex, c.duplexMode, 0, 0};
    BookletMode mode;
    // In these cases, a booklet that is not short-edge duplex becomes a left binding passed
    // through, and a booklet with source -1 gets source 0 and short-edge automatic duplex. Other
    // bindings are kept, and the duplex settings are only changed for a booklet.
    ASSERT_EQ(DecideBookletMode(binding, duplex, &mode), S_OK);
    EXPECT_EQ(mode.orderMode, c.orderMode);
    EXPECT_EQ(mode.bindingOption, c.bindingOption);
    EXPECT_EQ(binding.binding, c.bindingOption);
    EXPECT_EQ(mode.duplexMode, c.duplexMode);
    // A booklet turned into a left binding has no gutter control.
    EXPECT_EQ(binding.gutterControl, c.bindingOption == c.binding ? 1 : 0);
    EXPECT_EQ(duplex.source, c.outSource);
    EXPECT_EQ(duplex.duplex, c.outDuplex);
  }
}

}  // namespace
}  // namespace kx
