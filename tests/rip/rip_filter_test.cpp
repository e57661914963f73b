// The rip filter on jobs of fake parts, with fake maker libraries that record what they are
// called with (fake_maker.h) and the in-process spooler holding the job.
#include "rip_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_maker.h"
#include "fake_pipeline.h"
#include "fake_ticket_part.h"
#include "kx/async_ui_host.h"
#include "kx/spooler_control.h"
#include "kx/utf16.h"
#include "manual_duplex_texts.h"
#include "page_streams.h"
#include "print_class_factory.h"
#include "rip_test_parts.h"
#include "scripted_provider.h"
#include "ticket_fixture.h"
#include "winbase.h"
#include "winspool.h"

namespace kx {
namespace {

using test::TheFakeMaker;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// The printer registered in the in-process spooler for every test. It also appears in the
// converter's open line.
constexpr char16_t kPrinter[] = u"Kexley Rip Test";
// The namespace put on every page. The converter receives it as an att xmlns event.
constexpr char kXpsNamespace[] = "http://schemas.microsoft.com/xps/2005/06";

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Every page carries Width 816, Height 1056 and the XPS namespace. These three attributes reach
// the converter before any of the content's events.
std::string Page(const std::string& content) {
  return std::string("<FixedPage Width=\"816\" Height=\"1056\" xmlns=\"") + kXpsNamespace + "\">" +
         content + "</FixedPage>";
}

// Uses the same 8-byte framing the filter's record reader parses: type in byte 0 and payload
// length little-endian in bytes 4 to 7. The fake maker emits these as its output, so only the
// payloads should reach the writer.
std::string Record(BYTE type, const std::string& payload) {
  std::string header(8, '\0');
  header[0] = static_cast<char>(type);
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(payload.size() >> (8 * i));
  return header + payload;
}

// A progress sink placed in the property bag. It keeps every consumption update in the order
// reported.
class RecordingProgress final : public ComObject<IPrintPipelineProgressReport> {
 public:
  HRESULT STDMETHODCALLTYPE ReportProgress(EXpsJobConsumption update) override {
    updates.push_back(update);
    return S_OK;
  }
  std::vector<EXpsJobConsumption> updates;
};

class RipFilterTest : public ::testing::Test {
 protected:
  // Points the filter at the fake driver directory so it loads the fake maker libraries, and
  // clears the fake's log and settings. It registers the printer and a job so the filter can find
  // the job through PrinterName and PrintJobId, and installs the driver's default ticket as the
  // user ticket. One test calls this again after replacing the bag.
  void SetUp() override {
    ::setenv("KX_DRIVER_DIR", KX_FAKE_DRIVER_DIR, 1);
    TheFakeMaker().Reset();
    SpoolerPrinter printer;
    printer.name = kPrinter;
    ASSERT_EQ(RegisterPrinter(printer), S_OK);
    SpoolerJob job;
    job.printerName = kPrinter;
    job.documentName = u"Quarterly report";
    ASSERT_EQ(AddPrintJob(job, &jobId), S_OK);
    bag->SetString(u"PrinterName", kPrinter);
    bag->SetUInt(u"PrintJobId", jobId);
    test::SetUserTicket(*bag.Get(), ReadFile(KX_DRIVER_DIR "/default_ticket.xml"));
  }
  void TearDown() override {
    RemovePrinter(kPrinter);
    ::unsetenv("KX_DRIVER_DIR");
  }

  // Page URIs are numbered from 1 in the order pages are added. A non-empty ticket fragment is
  // wrapped into a full ticket and attached as the page's own ticket; otherwise the page has none.
  ComPtr<test::RipPage> AddPage(const std::string& markup, const std::u16string& ticket = u"") {
    const std::u16string uri =
        u"/Documents/1/Pages/" + Utf8ToUtf16(std::to_string(pages.size() + 1)) + u".fpage";
    auto page = MakeComObject<test::RipPage>(uri, markup);
    if (!ticket.empty())
      page->SetPrintTicket(MakeComObject<test::FakePrintTicketPart>(
                               u"/page.xml", Utf16ToUtf8(test::TicketXml(ticket)))
                               .Get());
    pages.push_back(page);
    return page;
  }

  // Hands the filter parts in the order the pipeline delivers them: document, sequence, one fixed
  // document, then the pages. Each call makes a new filter. StartOperation runs only when
  // InitializeFilter succeeded, so an initialisation failure is returned as it is.
  HRESULT Run() {
    std::vector<ComPtr<IUnknown>> parts;
    parts.emplace_back(MakeComObject<test::FakeXpsDocument>().Get());
    parts.emplace_back(MakeComObject<test::FakeFixedDocumentSequence>(u"/FDS.fdseq").Get());
    parts.emplace_back(MakeComObject<test::FakeFixedDocument>(u"/Documents/1/FD.fdoc").Get());
    for (const auto& page : pages) parts.emplace_back(page.Get());
    provider = MakeComObject<test::ScriptedProvider>(std::move(parts));
    auto communicator = MakeComObject<test::FakeCommunicator>(provider.Get(), writer.Get());
    filter = ComPtr<RipFilter>::Attach(new RipFilter);
    const HRESULT hr = filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get());
    return FAILED(hr) ? hr : filter->StartOperation();
  }

  // The converter's markup events, without the page set-up.
  static std::vector<std::string> MarkupEvents() {
    std::vector<std::string> events;
    // The "end" prefix keeps both "endcur" and "end <name>" lines. Device, devmode and resources
    // lines are left out.
    for (const std::string& line : TheFakeMaker().log)
      if (line.starts_with("start ") || line.starts_with("att ") || line.starts_with("end"))
        events.push_back(line);
    return events;
  }

  // The values of each XpsSetPageDevice call.
  static std::vector<std::vector<int>> Devices() {
    std::vector<std::vector<int>> devices;
    for (const std::string& line : TheFakeMaker().log) {
      if (!line.starts_with("device ")) continue;
      std::vector<int> values;
      std::istringstream fields(line.substr(7));
      for (std::string field; std::getline(fields, field, ',');) values.push_back(std::stoi(field));
      devices.push_back(values);
    }
    return devices;
  }

  // Filled in by AddPrintJob, then put in the bag and passed to spooler status calls.
  DWORD jobId = 0;
  std::vector<ComPtr<test::RipPage>> pages;
  ComPtr<pipeline::PropertyBag> bag = MakeComObject<pipeline::PropertyBag>();
  ComPtr<test::ScriptedProvider> provider;
  ComPtr<test::RecordingWriteStream> writer = MakeComObject<test::RecordingWriteStream>();
  // Counts how often the filter reported it finished and records each shutdown request it made.
  ComPtr<test::FakeManagerControl> manager = MakeComObject<test::FakeManagerControl>();
  ComPtr<RipFilter> filter;
};

TEST_F(RipFilterTest, OpensTheJobFeedsEveryPageAndWritesThePrinterDataAsItComes) {
  // The open line shows this name resolved to a full path beside the module.
  bag->SetString(u"EncDllName64", u"KXPWGENC.DLL");
  // Each page writes one record and closing writes one more. Only payloads reach the writer, hence
  // "page;page;end".
  TheFakeMaker().writesPerPage = {Record(0, "page;")};
  TheFakeMaker().writesAtClose = {Record(0, "end")};
  AddPage(Page("<Path Data=\"M 0,0 L 10,10\"/>"));
  AddPage(Page(""));

  ASSERT_EQ(Run(), S_OK);

  const std::vector<std::string>& log = TheFakeMaker().log;
  ASSERT_FALSE(log.empty());
  // The encoder lies beside the module; in this test the module is the test program.
  EXPECT_THAT(log[0], ::testing::MatchesRegex("open driverout encoder=/.*/KXPWGENC.DLL "
                                              "printer=Kexley Rip Test document=Quarterly "
                                              "report job=[0-9]+ size=1548 cancel=1/0"));
  EXPECT_THAT(log[0], HasSubstr("job=" + std::to_string(jobId) + " "));
  std::vector<std::string> calls;
  // With att and device lines removed, the call order is: open, conversion open, context, then for
  // each page devmode, resources and its markup, then conversion close and close.
  for (const std::string& line : log)
    if (!line.starts_with("att ") && !line.starts_with("device ")) calls.push_back(line);
  EXPECT_THAT(calls,
              ElementsAre(log[0], "conversion open", "context", "devmode", "resources",
                          "start FixedPage", "start Path", "endcur", "end FixedPage", "devmode",
                          "resources", "start FixedPage", "endcur", "conversion close", "close"));
  // A4 portrait at 600 dpi from the driver's default ticket, RGB at 8 bits.
  EXPECT_THAT(Devices(),
              ElementsAre(ElementsAreArray({1, 1, 210000, 297000, 0, 0, 210000, 297000, 600, 600, 2,
                                            0, 4, 100, 297000, 297000, 3, 3, 8}),
                          ::testing::_));
  EXPECT_EQ(writer->bytes, "page;page;end");
  EXPECT_TRUE(writer->closed);
  EXPECT_EQ(manager->finishedCount, 1);
  EXPECT_TRUE(manager->shutdownRequests.empty());
  // Three writes were made, one per page and one at close, and each succeeded.
  EXPECT_THAT(TheFakeMaker().writeResults, ElementsAre(S_OK, S_OK, S_OK));
}

TEST_F(RipFilterTest, ElementsReachTheConverterWithTheirAttributesLastToFirst) {
  // In the Japanese case Name holds only non-Latin-1 text and arrives empty, while UnicodeString
  // keeps it and the fake logs it in a u"..." form. In the Latin-1 case, é arrives as the single
  // byte 0xE9.
  struct Case {
    const char* what;
    std::string markup;
    std::vector<std::string> events;
  } cases[] = {
      {"a path without children",
       "<Path Data=\"M 0,0 L 5,5\" Fill=\"#FF0000\"/>",
       {"start Path", "att Fill=#FF0000", "att Data=M 0,0 L 5,5", "endcur"}},
      {"a canvas with one child",
       "<Canvas Opacity=\"0.5\"><Path Fill=\"#00FF00\"/></Canvas>",
       {"start Canvas", "att Opacity=0.5", "start Path", "att Fill=#00FF00", "endcur",
        "end Canvas"}},
      {"a property element",
       "<Path><Path.Fill><SolidColorBrush Color=\"#0000FF\"/></Path.Fill></Path>",
       {"start Path", "start Path.Fill", "start SolidColorBrush", "att Color=#0000FF", "endcur",
        "end Path.Fill", "end Path"}},
      {"Japanese text in UnicodeString and in another attribute",
       "<Glyphs UnicodeString=\"\xE6\x97\xA5\xE6\x9C\xAC\" Name=\"\xE6\x97\xA5\"/>",
       {"start Glyphs", "att Name=", "att UnicodeString=u\"\xE6\x97\xA5\xE6\x9C\xAC\"", "endcur"}},
      {"Latin-1 text in 8 bits",
       "<Path Name=\"caf\xC3\xA9\"/>",
       {"start Path", "att Name=caf\xE9", "endcur"}},
  };
  // Each case clears the log and the pages so that MarkupEvents holds only that one page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheFakeMaker().Reset();
    pages.clear();
    AddPage(Page(c.markup));
    ASSERT_EQ(Run(), S_OK);
    // The page's attributes arrive in reverse: Width, Height, xmlns in the markup become xmlns,
    // Height, Width.
    std::vector<std::string> expected = {"start FixedPage",
                                         std::string("att xmlns=") + kXpsNamespace,
                                         "att Height=1056", "att Width=816"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    expected.push_back("end FixedPage");
    EXPECT_THAT(MarkupEvents(), ElementsAreArray(expected));
  }
}

TEST_F(RipFilterTest, ARemoteDictionaryIsFedRightAfterTheElementThatNamesIt) {
  auto page = AddPage(
      Page("<Canvas><Canvas.Resources><ResourceDictionary Source=\"/Resources/brushes.dict\"/>"
           "</Canvas.Resources><Path Fill=\"{StaticResource red}\"/></Canvas>"));
  // Registered on the first page under the Source URI, so the filter can fetch it through
  // GetPagePart.
  page->AddPart(u"/Resources/brushes.dict",
                MakeComObject<test::MemoryDictionaryPart>(
                    u"/Resources/brushes.dict",
                    std::string("<ResourceDictionary xmlns=\"") + kXpsNamespace +
                        "\"><SolidColorBrush x:Key=\"red\" Color=\"#FF0000\" "
                        "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"/>"
                        "</ResourceDictionary>"));
  // A dictionary that is not there does not fail the page.
  AddPage(
      Page("<Canvas.Resources><ResourceDictionary Source=\"/missing.dict\"/>"
           "</Canvas.Resources>"));

  ASSERT_EQ(Run(), S_OK);

  const std::vector<std::string> events = MarkupEvents();
  const std::vector<std::string> expected = {
      "start Canvas", "start Canvas.Resources", "start ResourceDictionary",
      "att Source=/Resources/brushes.dict", "endcur",
      // the dictionary's own markup, in the same converter context
      "start ResourceDictionary", std::string("att xmlns=") + kXpsNamespace,
      "start SolidColorBrush", "att xmlns:x=http://schemas.microsoft.com/winfx/2006/xaml",
      "att Color=#FF0000", "att x:Key=red", "endcur", "end ResourceDictionary",
      // then the rest of the page
      "end Canvas.Resources", "start Path", "att Fill={StaticResource red}", "endcur",
      "end Canvas"};
  // Comparison starts at the first Canvas so the page's own FixedPage events are skipped.
  const auto first = std::find(events.begin(), events.end(), "start Canvas");
  ASSERT_NE(first, events.end());
  EXPECT_THAT(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())),
              ElementsAreArray(expected));
  int setUps = 0;
  // Two resource set-ups for two pages show the dictionary does not get its own page set-up, even
  // though its markup is fed as events.
  for (const std::string& line : TheFakeMaker().log) setUps += line == "resources";
  EXPECT_EQ(setUps, 2);  // one per page, none for the dictionary
  EXPECT_EQ(Devices().size(), 2u);
}

TEST_F(RipFilterTest, SettingsFromThePropertyBagShapeThePageDevice) {
  const std::u16string landscape =
      u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/>"
      u"</psf:Feature>";
  const std::u16string reversePortrait =
      u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:ReversePortrait\"/>"
      u"</psf:Feature>";
  // The expected codes are read from device values 10, 16, 17 and 18. In the OutputPlanes 2 case
  // the planes code is 3 but the output planes stay 2, matching PlanesCode(2).
  struct Case {
    std::vector<std::pair<std::u16string, ULONG>> properties;
    std::u16string pageTicket;
    int rotationCode, planesCode, outputPlanes, bitsPerPixel;
  } cases[] = {
      {{}, u"", 2, 3, 3, 8},
      {{{u"OutputPlanes", 4}}, u"", 2, 4, 4, 8},
      {{{u"OutputPlanes", 2}}, u"", 2, 3, 2, 8},
      {{{u"OutputPlanes", 1}, {u"OutputBitsPixel", 1}}, u"", 2, 1, 1, 1},
      {{}, landscape, 5, 3, 3, 8},
      {{{u"LandscapeRotation", 90}}, landscape, 3, 3, 3, 8},
      {{{u"PortraitRotation", 180}}, reversePortrait, 4, 3, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rotationCode << " " << c.planesCode);
    TheFakeMaker().Reset();
    pages.clear();
    bag = MakeComObject<pipeline::PropertyBag>();
    // A fresh bag plus SetUp keeps properties from the previous case from carrying over. This
    // case's properties are set only afterwards.
    SetUp();
    for (const auto& [name, value] : c.properties) bag->SetUInt(name, value);
    AddPage(Page(""), c.pageTicket);
    ASSERT_EQ(Run(), S_OK);
    const auto devices = Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0][10], c.rotationCode);
    EXPECT_EQ(devices[0][16], c.planesCode);
    EXPECT_EQ(devices[0][17], c.outputPlanes);
    EXPECT_EQ(devices[0][18], c.bitsPerPixel);
  }
}

TEST_F(RipFilterTest, AFailingPageFailsTheJobAndLeavesTheLibraryJobOpen) {
  // The fake fails when Glyphs starts, which happens only on the second page.
  TheFakeMaker().failElement = "Glyphs";
  TheFakeMaker().writesPerPage = {Record(0, "data")};
  AddPage(Page("<Path/>"));
  AddPage(Page("<Glyphs/>"));
  AddPage(Page("<Path/>"));

  EXPECT_EQ(Run(), E_FAIL);

  EXPECT_THAT(manager->shutdownRequests, ElementsAre(E_FAIL));
  EXPECT_EQ(manager->finishedCount, 1);
  EXPECT_TRUE(writer->closed);
  // Data from the first and the failing second page reached the writer. The third page never
  // started.
  EXPECT_EQ(writer->bytes, "datadata");  // the third page is never reached
  // Neither close call is made, so the library job stays open. The writer is still closed and the
  // manager is told once that the filter finished.
  EXPECT_THAT(TheFakeMaker().log, Not(Contains("close")));
  EXPECT_THAT(TheFakeMaker().log, Not(Contains("conversion close")));
}

TEST_F(RipFilterTest, AJobDeletedInTheSpoolerStopsAtTheNextImageBrushEnd) {
  // Marks the job deleting when the converter starts ImageBrush. The filter must notice this at
  // that element's end.
  TheFakeMaker().onStart = [&](const std::string& element) {
    if (element == "ImageBrush") SetPrintJobStatus(jobId, JOB_STATUS_DELETING);
  };
  AddPage(
      Page("<Path><Path.Fill><ImageBrush ImageSource=\"/a.png\"/></Path.Fill></Path>"
           "<Path Fill=\"#000000\"/>"));

  // The cancel code is both returned and passed on as the shutdown request.
  EXPECT_EQ(Run(), HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED));

  const std::vector<std::string> events = MarkupEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "endcur");  // the ImageBrush's end, and nothing after it
  EXPECT_THAT(events, Not(Contains("att Fill=#000000")));
  EXPECT_THAT(manager->shutdownRequests, ElementsAre(HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED)));
}

TEST_F(RipFilterTest, AJobDeletedInTheSpoolerStopsBeforeTheNextPage) {
  // The job is deleted during the first page's Path. The check before the next page stops the run,
  // so Canvas never starts and the library job is not closed.
  TheFakeMaker().onStart = [&](const std::string& element) {
    if (element == "Path") SetPrintJobStatus(jobId, JOB_STATUS_DELETING);
  };
  AddPage(Page("<Path/>"));
  AddPage(Page("<Canvas/>"));

  EXPECT_EQ(Run(), HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED));

  EXPECT_THAT(MarkupEvents(), Not(Contains("start Canvas")));
  EXPECT_THAT(TheFakeMaker().log, Not(Contains("close")));
}

TEST_F(RipFilterTest, ProgressIsReportedWhenThePipelineAsksForItAndThePropertyIsDropped) {
  auto progress = MakeComObject<RecordingProgress>();
  bag->SetUnknown(u"ProgressReport", progress.Get());
  AddPage(Page(""));
  AddPage(Page(""));

  ASSERT_EQ(Run(), S_OK);

  // One update each for the sequence and the document, then one per page, in that order.
  EXPECT_THAT(progress->updates,
              ElementsAre(XpsJob_DocumentSequenceAdded, XpsJob_FixedDocumentAdded,
                          XpsJob_FixedPageAdded, XpsJob_FixedPageAdded));
  VARIANT value;
  VariantInit(&value);
  // After the run the ProgressReport property is gone from the bag.
  EXPECT_TRUE(FAILED(bag->GetProperty(u"ProgressReport", &value)));
}

TEST_F(RipFilterTest, WithoutThePrinterControlLibraryTheFilterFailsAtOnce) {
  // An empty directory, so the printer control library cannot be found there.
  const std::string empty = ::testing::TempDir() + "rip-no-driver";
  std::system(("mkdir -p " + empty).c_str());
  ::setenv("KX_DRIVER_DIR", empty.c_str(), 1);
  AddPage(Page(""));

  EXPECT_EQ(Run(), E_FAIL);

  // Nothing was started: the manager was not told of a finish, the fake maker logged nothing, and
  // the writer was not closed.
  EXPECT_EQ(manager->finishedCount, 0);
  EXPECT_TRUE(TheFakeMaker().log.empty());
  EXPECT_FALSE(writer->closed);
}

// The paths of a manual-duplex job, in a directory of the test's own.
class ManualDuplexJobTest : public RipFilterTest {
 protected:
  void SetUp() override {
    RipFilterTest::SetUp();
    // mkdtemp replaces the XXXXXX in the buffer in place and returns it, giving each test its own
    // directory.
    std::string pattern = ::testing::TempDir() + "kxmdjobXXXXXX";
    directory = ::mkdtemp(pattern.data());
    // This factory is the channel a notification is sent through. The last test deletes it to run
    // without one.
    bag->SetUnknown(u"PrintClassFactory", pipeline::CreatePrintClassFactory().Get());
    bag->SetString(u"KxmdFileName64", u"kxmd");
  }
  void TearDown() override {
    // Drains notifications still queued for the job so none carry into the next test.
    TakeAsyncNotifications(jobId, u"");
    std::filesystem::remove_all(directory);
    RipFilterTest::TearDown();
  }

  // Builds a type-1 record whose payload is the file's full path in the test directory, in
  // UTF-16LE with a terminator.
  std::string PathRecord(const std::string& name) const {
    std::string bytes;
    for (const char16_t unit : Utf8ToUtf16(directory + "/" + name)) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    return Record(1, bytes + std::string(2, '\0'));
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::string directory;
};

TEST_F(ManualDuplexJobTest, PathRecordsAreListedAndTheRequestGoesToTheJobsUser) {
  // The three path records are split across two writes, one of them after printer data. They must
  // still be listed in arrival order, and only "front" reaches the writer.
  TheFakeMaker().writesAtClose = {Record(0, "front") + PathRecord("back-2.pwg"),
                                  PathRecord("back-1.pwg") + PathRecord("blank.pwg")};
  AddPage(Page(""));
  ASSERT_EQ(Run(), S_OK);
  EXPECT_EQ(writer->bytes, "front");

  const ListFile& list = filter->ManualDuplex().List();
  ASSERT_TRUE(list.Exists());
  // The only file in the directory is the list file, and its full name lies inside the directory,
  // since the directory prefix and '/' are cut off to compare.
  EXPECT_THAT(Files(), ElementsAre(Utf16ToUtf8(list.Name()).substr(directory.size() + 1)));
  WCHAR value[MAX_PATH] = {};
  std::vector<std::string> listed;
  // Keys 1 to 3 in the FileList section hold the paths in the order their records arrived.
  for (const char16_t* key : {u"1", u"2", u"3"}) {
    GetPrivateProfileStringW(u"FileList", key, u"", value, MAX_PATH, list.Name().c_str());
    listed.push_back(Utf16ToUtf8(value));
  }
  EXPECT_THAT(listed, ElementsAre(directory + "/back-2.pwg", directory + "/back-1.pwg",
                                  directory + "/blank.pwg"));

  const auto sent = TakeAsyncNotifications(jobId, u"");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].filter, kPerUser);
  EXPECT_TRUE(IsEqualGUID(sent[0].type, kAsyncUiRequestType));
  // One per-user async UI request is expected. Its data is a 2048-byte buffer whose text, up to
  // the first null, must equal the request text for "4 kxmd " plus the list name.
  ASSERT_EQ(sent[0].data.size(), 2048u);
  const std::u16string text(reinterpret_cast<const char16_t*>(sent[0].data.data()));
  EXPECT_EQ(text, *FormatRequestText(u"4 kxmd " + list.Name()));
}

TEST_F(ManualDuplexJobTest, WithoutPathsThereIsNoListFileAndNoRequest) {
  TheFakeMaker().writesAtClose = {Record(0, "simplex")};
  AddPage(Page(""));
  ASSERT_EQ(Run(), S_OK);
  EXPECT_FALSE(filter->ManualDuplex().List().Exists());
  EXPECT_TRUE(Files().empty());
  // Output without path records creates no list file and sends no notification.
  EXPECT_TRUE(TakeAsyncNotifications(jobId, u"").empty());
}

TEST_F(ManualDuplexJobTest, AShutdownOrAMissingChannelDeletesTheListFile) {
  for (const bool shutdown : {true, false}) {
    SCOPED_TRACE(shutdown ? "shut down" : "no channel");
    TheFakeMaker().Reset();
    pages.clear();
    TheFakeMaker().writesPerPage = {PathRecord("back-1.pwg")};
    if (shutdown) {
      // Shuts the filter down as the first element starts.
      TheFakeMaker().onStart = [this](const std::string&) { filter->ShutdownOperation(); };
    } else {
      // Without a print class factory there is no channel to send the request.
      bag->DeleteProperty(u"PrintClassFactory");
    }
    AddPage(Page(""));
    AddPage(Page(""));
    // The run's result is not checked here, only the cleanup.
    Run();
    // Whether shut down or without a channel, any list file made is deleted and no request is
    // sent.
    EXPECT_FALSE(filter->ManualDuplex().List().Exists());
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(TakeAsyncNotifications(jobId, u"").empty());
  }
}

}  // namespace
}  // namespace kx
