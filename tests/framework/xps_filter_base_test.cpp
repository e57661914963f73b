/*
 * Drives XpsFilterBase through ProbeFilter, which records the hooks it runs, over scripted part
 * streams. Most tests call Start to initialize the filter, then StartOperation. Start gives the
 * filter a scripted reader, a recording consumer, a property bag with a printer name and user
 * ticket, and a fake pipeline manager. The tests then check which parts reached the consumer,
 * which hooks ran, the part counters, whether the sender was closed and what the manager was told.
 * Failures from the reader, the sender, a hook, the writer or a missing user ticket are covered,
 * as are shutdown and GDI+ startup failure.
 */
#include "xps_filter_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cxd_exception.h"
#include "fake_parts.h"
#include "fake_pipeline.h"
#include "fake_ticket_part.h"
#include "kx/gdiplus_control.h"
#include "recording_consumer.h"
#include "scripted_provider.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using pipeline::PropertyBag;
using test::FakeCommunicator;
using test::FakeFixedDocument;
using test::FakeFixedDocumentSequence;
using test::FakeFixedPage;
using test::FakeFontPart;
using test::FakeManagerControl;
using test::FakeXpsDocument;
using test::RecordingConsumer;
using test::ScriptedProvider;
using ::testing::ElementsAre;

// A filter that records which hooks ran and can be told to misbehave in its page hook.
class ProbeFilter final : public XpsFilterBase {
 public:
  // Records the hook before anything else, so a throw or a dropped page still shows in hooks.
  // Returning S_OK without the base hook skips the base's handling of the page.
  HRESULT OnFixedPage(IFixedPage* page) override {
    hooks.push_back("page");
    if (throwFromPageHook) throw CXDException(E_ACCESSDENIED);
    if (dropPages) return S_OK;
    return XpsFilterBase::OnFixedPage(page);
  }
  HRESULT OnEndOfStream() override {
    hooks.push_back("end");
    return XpsFilterBase::OnEndOfStream();
  }

  // Expose the base's counters, handler flag and ticket manager to the tests.
  UINT PageInDocument() const { return pageInDocument_; }
  UINT DocumentCount() const { return documentCount_; }
  UINT PageCount() const { return pageCount_; }
  BOOL HandlersEnabled() const { return handlersEnabled_; }
  PrintTicketManager& Tickets() { return ticketManager_; }

  std::vector<std::string> hooks;
  bool throwFromPageHook = false;
  bool dropPages = false;
};

// A sequence of documents with the given numbers of pages, as the reader hands them out.
std::vector<ComPtr<IUnknown>> Job(std::initializer_list<int> pagesPerDocument) {
  std::vector<ComPtr<IUnknown>> parts;
  parts.emplace_back(MakeComObject<FakeXpsDocument>().Get());
  parts.emplace_back(MakeComObject<FakeFixedDocumentSequence>(u"/FDS.fdseq").Get());
  int document = 0;
  for (int pages : pagesPerDocument) {
    ++document;
    const std::u16string prefix = u"/Documents/" + std::u16string(1, u'0' + document);
    parts.emplace_back(MakeComObject<FakeFixedDocument>(prefix + u"/FD.fdoc").Get());
    for (int page = 1; page <= pages; ++page)
      parts.emplace_back(MakeComObject<FakeFixedPage>(prefix + u"/Pages/" +
                                                      std::u16string(1, u'0' + page) + u".fpage")
                             .Get());
  }
  return parts;
}

class XpsFilterBaseTest : public ::testing::Test {
 protected:
  // Builds a new reader and communicator on each call, around whatever consumer the fixture holds
  // then. Initialization must succeed for the test to go on.
  void Start(std::vector<ComPtr<IUnknown>> parts) {
    provider = MakeComObject<ScriptedProvider>(std::move(parts));
    communicator = MakeComObject<FakeCommunicator>(provider.Get(), consumer.Get());
    bag->SetString(u"PrinterName", u"Kexley");
    test::SetUserTicket(*bag.Get(), test::UserTicketXml());
    filter = ComPtr<ProbeFilter>::Attach(new ProbeFilter);
    ASSERT_EQ(filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get()), S_OK);
  }

  ComPtr<ScriptedProvider> provider;
  ComPtr<RecordingConsumer> consumer = MakeComObject<RecordingConsumer>();
  ComPtr<FakeCommunicator> communicator;
  ComPtr<PropertyBag> bag = MakeComObject<PropertyBag>();
  ComPtr<FakeManagerControl> manager = MakeComObject<FakeManagerControl>();
  ComPtr<ProbeFilter> filter;
};

TEST_F(XpsFilterBaseTest, ForwardsAJobUnchangedAndCountsItsParts) {
  Start(Job({3, 2}));
  EXPECT_EQ(filter->StartOperation(), S_OK);

  EXPECT_THAT(consumer->sent,
              ElementsAre("xpsdocument", "sequence /FDS.fdseq", "document /Documents/1/FD.fdoc",
                          "page /Documents/1/Pages/1.fpage", "page /Documents/1/Pages/2.fpage",
                          "page /Documents/1/Pages/3.fpage", "document /Documents/2/FD.fdoc",
                          "page /Documents/2/Pages/1.fpage", "page /Documents/2/Pages/2.fpage"));
  // PageInDocument counts only the current document's pages and ends at 2 for the second document,
  // while PageCount runs across the job to 5.
  EXPECT_EQ(filter->PageInDocument(), 2u);
  EXPECT_EQ(filter->DocumentCount(), 2u);
  EXPECT_EQ(filter->PageCount(), 5u);
  EXPECT_EQ(filter->hooks.back(), "end");
  // A normal end closes the sender once, asks the manager for no shutdown and reports being
  // finished once.
  EXPECT_EQ(consumer->closeCount, 1);
  EXPECT_TRUE(manager->shutdownRequests.empty());
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, OtherPartsAreForwardedAtOnceInStreamOrder) {
  auto parts = Job({2});
  // The font part goes in at index 4, right after the first page, and is forwarded there as an
  // unknown part without running any hook.
  parts.insert(parts.begin() + 4,
               ComPtr<IUnknown>(MakeComObject<FakeFontPart>(u"/Fonts/A.odttf").Get()));
  Start(std::move(parts));
  EXPECT_EQ(filter->StartOperation(), S_OK);
  EXPECT_THAT(consumer->sent,
              ElementsAre("xpsdocument", "sequence /FDS.fdseq", "document /Documents/1/FD.fdoc",
                          "page /Documents/1/Pages/1.fpage", "unknown /Fonts/A.odttf",
                          "page /Documents/1/Pages/2.fpage"));
  EXPECT_EQ(filter->hooks, (std::vector<std::string>{"page", "page", "end"}));
}

TEST_F(XpsFilterBaseTest, ShutdownDuringTheLoopStopsBeforeTheNextPart) {
  Start(Job({3}));
  provider->beforePart = [&](std::size_t index) {
    if (index == 4) filter->ShutdownOperation();  // while page 2 is being fetched
  };
  EXPECT_EQ(filter->StartOperation(), S_OK);

  // The part being fetched during the shutdown is not sent, but the end hook still runs and the
  // sender is closed. Since the shutdown came from outside, nothing is reported to the manager.
  EXPECT_THAT(consumer->sent,
              ElementsAre("xpsdocument", "sequence /FDS.fdseq", "document /Documents/1/FD.fdoc",
                          "page /Documents/1/Pages/1.fpage"));
  EXPECT_EQ(filter->hooks.back(), "end");
  EXPECT_EQ(consumer->closeCount, 1);
  EXPECT_TRUE(manager->shutdownRequests.empty());
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, AFailingReaderEndsTheJobWithItsFailure) {
  Start(Job({3}));
  // The reader fails on the part at index 3, the first page, after the three parts before it were
  // sent. OnEndOfStream does not run, and the failure goes to the manager.
  provider->failAt = 3;
  EXPECT_EQ(filter->StartOperation(), E_FAIL);
  EXPECT_EQ(consumer->sent.size(), 3u);
  EXPECT_THAT(filter->hooks, ::testing::Not(::testing::Contains("end")));
  // The sender stays open: the next filter must not report an incomplete output first.
  EXPECT_EQ(consumer->closeCount, 0);
  EXPECT_EQ(manager->shutdownRequests, std::vector<HRESULT>{E_FAIL});
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, AFailingSendEndsTheLoop) {
  Start(Job({3}));
  // Sending the first page fails after its one page hook ran, so the reader is not asked for a
  // fifth part. The failure is both the result and the shutdown request.
  consumer->failKind = "page";
  consumer->failure = E_OUTOFMEMORY;
  EXPECT_EQ(filter->StartOperation(), E_OUTOFMEMORY);
  EXPECT_EQ(filter->hooks, std::vector<std::string>{"page"});
  EXPECT_EQ(provider->Calls(), 4u);
  EXPECT_EQ(manager->shutdownRequests, std::vector<HRESULT>{E_OUTOFMEMORY});
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, AnExceptionFromAHookBecomesItsFailure) {
  Start(Job({2}));
  // The CXDException's HRESULT becomes the job result and the shutdown request, and the sender is
  // left open, as after a reader failure.
  filter->throwFromPageHook = true;
  EXPECT_EQ(filter->StartOperation(), E_ACCESSDENIED);
  EXPECT_EQ(manager->shutdownRequests, std::vector<HRESULT>{E_ACCESSDENIED});
  EXPECT_EQ(consumer->closeCount, 0);
}

TEST_F(XpsFilterBaseTest, AFailureAfterShutdownIsNotReported) {
  Start(Job({2}));
  provider->failAt = 3;
  // The shutdown comes just before the reader fails at index 3, so that failure is neither the
  // result nor reported.
  provider->beforePart = [&](std::size_t index) {
    if (index == 3) filter->ShutdownOperation();
  };
  EXPECT_EQ(filter->StartOperation(), S_OK);
  EXPECT_TRUE(manager->shutdownRequests.empty());
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, StartingBeforeInitializationSendsNothing) {
  // Built without Start, so it has no communicator, and E_PENDING comes back before any hook runs.
  auto lone = ComPtr<ProbeFilter>::Attach(new ProbeFilter);
  EXPECT_EQ(lone->StartOperation(), E_PENDING);
  EXPECT_TRUE(lone->hooks.empty());
}

TEST_F(XpsFilterBaseTest, AReaderThatIsNoProviderStopsThePipeline) {
  Start(Job({1}));
  // Initializing again with the manager as the reader replaces the streams that Start set up; that
  // object is no part provider.
  communicator = MakeComObject<FakeCommunicator>(manager.Get(), consumer.Get());
  ASSERT_EQ(filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get()), S_OK);
  EXPECT_EQ(filter->StartOperation(), E_FAIL);
  // ConnectStreams asks for the stop, then the loop reports the failure it returned.
  EXPECT_EQ(manager->shutdownRequests, (std::vector<HRESULT>{E_FAIL, E_FAIL}));
  EXPECT_TRUE(consumer->sent.empty());
  EXPECT_EQ(consumer->closeCount, 0);
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, AWriterThatCannotBeHadIsTheResult) {
  Start(Job({1}));
  // The writer is obtained before any part is read, so its failure is the result and the reader is
  // never called.
  communicator->writerFailure = E_ACCESSDENIED;
  EXPECT_EQ(filter->StartOperation(), E_ACCESSDENIED);
  EXPECT_EQ(provider->Calls(), 0u);
  EXPECT_EQ(manager->shutdownRequests, std::vector<HRESULT>{E_ACCESSDENIED});
}

TEST_F(XpsFilterBaseTest, WithoutGdiplusEveryPartPassesThroughWithoutHooks) {
  // GDI+ fails to start only while the filter initializes, so the hooks are turned off then and
  // stay off for the run.
  SetGdiplusStartupFailure(Gdiplus::GenericError);
  Start(Job({2}));
  SetGdiplusStartupFailure(Gdiplus::Ok);
  filter->dropPages = true;  // would lose the pages if the hook ran
  EXPECT_FALSE(filter->HandlersEnabled());
  EXPECT_EQ(filter->StartOperation(), S_OK);
  // All five parts still pass and PageCount still reaches 2, so parts are counted even when no
  // hook runs.
  EXPECT_EQ(consumer->sent.size(), 5u);
  EXPECT_EQ(filter->PageCount(), 2u);
  EXPECT_THAT(filter->hooks, ElementsAre("end"));  // OnEndOfStream is not a part hook
}

TEST_F(XpsFilterBaseTest, AJobWithoutUserTicketReadsNoPart) {
  Start(Job({1}));
  // The user ticket is removed after initialization and the job still fails. So the bag is read
  // when the operation starts, before any part is read.
  bag->DeleteProperty(u"PerUserPrintTicket");
  EXPECT_EQ(filter->StartOperation(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(provider->Calls(), 0u);
  EXPECT_TRUE(consumer->sent.empty());
  EXPECT_EQ(manager->shutdownRequests, std::vector<HRESULT>{HRESULT_FROM_WIN32(ERROR_NOT_FOUND)});
  EXPECT_EQ(manager->finishedCount, 1);
}

TEST_F(XpsFilterBaseTest, PartsWithoutTicketsLeaveTheUserTicketInForce) {
  // Two documents of two pages and one page give seven parts.
  Start(Job({2, 1}));
  EXPECT_EQ(filter->StartOperation(), S_OK);
  EXPECT_EQ(consumer->sent.size(), 7u);
  // This fixture enters no COM apartment, so the test enters one itself for the DOM work and
  // leaves it at the end.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Both the job and the document scope must equal a ticket holding only a Portrait orientation,
  // serialized the same way.
  const std::u16string user = test::DomXml(
      test::LoadTicketDom(
          test::TicketXml(
              u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/>"
              u"</psf:Feature>"))
          .Get());
  for (int scope : {kJobScope, kDocumentScope}) {
    IXMLDOMDocument2* ticket = nullptr;
    ASSERT_EQ(filter->Tickets().GetTicket(scope, &ticket), S_OK);
    EXPECT_EQ(test::DomXml(ticket), user) << scope;
  }
  CoUninitialize();
}

TEST_F(XpsFilterBaseTest, AMalformedSequenceTicketStopsTheJobOnlyWhenHooksRun) {
  for (const bool gdiplus : {true, false}) {
    SCOPED_TRACE(gdiplus ? "hooks" : "no hooks");
    auto parts = Job({1});
    // The sequence is replaced by one whose ticket part is cut off inside its first tag. The
    // consumer is replaced too, so each round counts only its own parts.
    parts[1] = ComPtr<IUnknown>(MakeComObject<FakeFixedDocumentSequence>(u"/FDS.fdseq").Get());
    ComPtr<IFixedDocumentSequence> sequence;
    ASSERT_EQ(parts[1].As(sequence), S_OK);
    sequence->SetPrintTicket(
        MakeComObject<test::FakePrintTicketPart>(u"/bad.xml", "<psf:PrintTicket").Get());
    consumer = MakeComObject<RecordingConsumer>();
    if (!gdiplus) SetGdiplusStartupFailure(Gdiplus::GenericError);
    Start(std::move(parts));
    SetGdiplusStartupFailure(Gdiplus::Ok);
    // With hooks, the bad ticket fails the job before the sequence is sent, leaving only the XPS
    // document part. Without hooks, it is no failure and all four parts pass.
    if (gdiplus) {
      EXPECT_EQ(filter->StartOperation(), E_FAIL);
      EXPECT_THAT(consumer->sent, ElementsAre("xpsdocument"));
    } else {
      EXPECT_EQ(filter->StartOperation(), S_OK);
      EXPECT_EQ(consumer->sent.size(), 4u);
    }
  }
}

}  // namespace
}  // namespace kx
