/*
 * Exercises PrintTicketManager, which keeps a print ticket DOM for each of the job, document and
 * page scopes. SetUp loads a user ticket, and UpdateJobTicket, UpdateDocumentTicket and
 * UpdatePageTicket then follow as parts arrive. Each update merges the part's own ticket onto the
 * scope above, or copies that scope's ticket when the part has none. GetTicket lends a scope's
 * DOM, which the caller may change in place until ReturnTicket. PageTicketSource tells pages of
 * one origin apart from the rest, so such pages need no fresh merge. Failed merges, scope checks,
 * ticket part writing and capabilities are checked as well.
 */
#include "print_ticket_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "fake_parts.h"
#include "fake_ticket_part.h"
#include "kx/utf16.h"
#include "media_size_settings.h"
#include "memory_streams.h"
#include "print_ticket_document.h"
#include "recording_consumer.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using test::FakeFixedDocument;
using test::FakeFixedDocumentSequence;
using test::FakeFixedPage;
using test::FakePrintTicketPart;
using test::MemoryReadStream;
using test::TicketXml;

// Fake parts and streams hold UTF-8, so the tests convert through this.
std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

// Holds an A4 media size and two N-up features, DocumentNUp at 4 and
// JobNUpAllDocumentsContiguously at 2. Both N-up features are expected to be stripped once this
// becomes the job ticket, while the media size stays.
const std::u16string kUserTicket = TicketXml(
    u"<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
    u"<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">210000"
    u"</psf:Value></psf:ScoredProperty><psf:ScoredProperty name=\"psk:MediaSizeHeight\">"
    u"<psf:Value xsi:type=\"xsd:integer\">297000</psf:Value></psf:ScoredProperty></psf:Option>"
    u"</psf:Feature>"
    u"<psf:Feature name=\"psk:DocumentNUp\"><psf:Option><psf:ScoredProperty "
    u"name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">4</psf:Value>"
    u"</psf:ScoredProperty></psf:Option></psf:Feature>"
    u"<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option><psf:ScoredProperty "
    u"name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">2</psf:Value>"
    u"</psf:ScoredProperty></psf:Option></psf:Feature>");

// A part ticket asking for nine pages per sheet, used to show that a part can bring a stripped
// feature back.
const std::u16string kNineUp = TicketXml(
    u"<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option><psf:ScoredProperty "
    u"name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">9</psf:Value>"
    u"</psf:ScoredProperty></psf:Option></psf:Feature>");

// A delta that changes only the orientation, so a merge is seen by searching for psk:Landscape.
const std::u16string kLandscape = TicketXml(
    u"<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/>"
    u"</psf:Feature>");

// Attaches a fake ticket part named /ticket.xml that holds xml as UTF-8. It returns the same part
// so a test can build and equip a part in one expression.
template <class Part>
ComPtr<Part> WithTicket(ComPtr<Part> part, const std::u16string& xml) {
  part->SetPrintTicket(MakeComObject<FakePrintTicketPart>(u"/ticket.xml", Utf8(xml)).Get());
  return part;
}

class PrintTicketManagerTest : public test::ComApartmentTest {
 protected:
  // The base SetUp enters the COM apartment first, because the ticket is loaded into an MSXML DOM.
  // The printer name is passed alongside the ticket stream.
  void SetUp() override {
    ComApartmentTest::SetUp();
    auto stream = MakeComObject<MemoryReadStream>(Utf8(kUserTicket));
    ASSERT_EQ(manager.SetUserTicket(stream.Get(), u"Kexley KX-200"), S_OK);
  }

  // Gives an empty string when GetTicket hands back nothing, so a comparison between scopes fails
  // instead of dereferencing null.
  std::u16string TicketText(int scope) {
    IXMLDOMDocument2* ticket = nullptr;
    EXPECT_EQ(manager.GetTicket(scope, &ticket), S_OK);
    return ticket ? test::DomXml(ticket) : std::u16string();
  }

  // True only when FeatureExists returns exactly S_OK for the name in the private keywords
  // namespace.
  bool HasFeature(int scope, std::u16string_view feature) {
    IXMLDOMDocument2* ticket = nullptr;
    EXPECT_EQ(manager.GetTicket(scope, &ticket), S_OK);
    PrintTicketDocument document(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, ticket);
    return document.FeatureExists(feature) == S_OK;
  }

  // Writes a media size under the given name with fixed 105000 by 148000 dimensions. The tests
  // compare only the name when reading it back.
  static HRESULT WriteMedia(IXMLDOMDocument2* ticket, const char16_t* name) {
    MediaSizeSettings media;
    media.mediaName = name;
    media.width = 105000;
    media.height = 148000;
    return WriteMediaSize(
        PrintTicketDocument(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, ticket), media);
  }
  // Reads the media size and keeps only its name, as UTF-8.
  static std::string MediaOf(IXMLDOMDocument2* ticket) {
    MediaSizeSettings media;
    ReadMediaSize(PrintTicketDocument(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, ticket),
                  &media);
    return Utf8(media.mediaName);
  }

  // A page with no ticket of its own.
  static ComPtr<FakeFixedPage> Plain(const char16_t* name) {
    return MakeComObject<FakeFixedPage>(name);
  }

  // The page's ticket and its source.
  std::pair<IXMLDOMDocument2*, std::uint64_t> UpdatePage(ComPtr<FakeFixedPage> page,
                                                         TicketUse use = TicketUse::kChange) {
    IXMLDOMDocument2* ticket = nullptr;
    EXPECT_EQ(manager.UpdatePageTicket(page.Get(), &ticket, use), S_OK);
    // PageTicketSource is read right after the update, so it belongs to this page.
    return {ticket, manager.PageTicketSource()};
  }

  PrintTicketManager manager;
};

// No part has a ticket, so every scope must hold the job ticket's text, which is the user ticket
// without its two N-up features.
TEST_F(PrintTicketManagerTest, PartsWithoutTicketsInheritTheStrippedUserTicket) {
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d").Get()), S_OK);
  IXMLDOMDocument2* page = nullptr;
  ASSERT_EQ(manager.UpdatePageTicket(MakeComObject<FakeFixedPage>(u"/p").Get(), &page), S_OK);
  ASSERT_NE(page, nullptr);

  const std::u16string job = TicketText(kJobScope);
  EXPECT_EQ(TicketText(kDocumentScope), job);
  EXPECT_EQ(TicketText(kPageScope), job);
  EXPECT_FALSE(HasFeature(kJobScope, u"DocumentNUp"));
  EXPECT_FALSE(HasFeature(kJobScope, u"JobNUpAllDocumentsContiguously"));
  EXPECT_TRUE(HasFeature(kJobScope, u"PageMediaSize"));
  // None of the scopes holds a ticket supplied by its own part.
  EXPECT_FALSE(manager.HasJobTicket());
  EXPECT_FALSE(manager.HasDocumentTicket());
  EXPECT_FALSE(manager.HasPageTicket());
}

TEST_F(PrintTicketManagerTest, ADocumentWithoutTicketCopiesTheJobTicketNotThePreviousDocument) {
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  auto first = WithTicket(MakeComObject<FakeFixedDocument>(u"/d1"), kLandscape);
  ASSERT_EQ(manager.UpdateDocumentTicket(first.Get()), S_OK);
  EXPECT_TRUE(manager.HasDocumentTicket());
  // The document's own landscape ticket is merged, so the document scope now differs from the job
  // scope.
  EXPECT_NE(TicketText(kDocumentScope).find(u"psk:Landscape"), std::u16string::npos);

  // The second document has no ticket and takes the job ticket again, so the landscape from /d1
  // does not carry over.
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d2").Get()), S_OK);
  EXPECT_FALSE(manager.HasDocumentTicket());
  EXPECT_EQ(TicketText(kDocumentScope), TicketText(kJobScope));
}

TEST_F(PrintTicketManagerTest, APageTicketIsMergedOntoTheDocumentTicket) {
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d").Get()), S_OK);
  IXMLDOMDocument2* page = nullptr;
  auto landscape = WithTicket(MakeComObject<FakeFixedPage>(u"/p"), kLandscape);
  // The page's landscape is merged onto the document ticket. The page gets both the orientation
  // and the A4 size from the user ticket, while the document ticket stays free of the orientation.
  ASSERT_EQ(manager.UpdatePageTicket(landscape.Get(), &page), S_OK);
  EXPECT_TRUE(manager.HasPageTicket());
  EXPECT_NE(test::DomXml(page).find(u"psk:Landscape"), std::u16string::npos);
  EXPECT_NE(test::DomXml(page).find(u"psk:ISOA4"), std::u16string::npos);  // kept from above
  EXPECT_EQ(TicketText(kDocumentScope).find(u"psk:Landscape"), std::u16string::npos);

  // The document ticket is read again from its start for the next page.
  auto next = WithTicket(MakeComObject<FakeFixedPage>(u"/p2"), kLandscape);
  ASSERT_EQ(manager.UpdatePageTicket(next.Get(), &page), S_OK);
  EXPECT_NE(test::DomXml(page).find(u"psk:ISOA4"), std::u16string::npos);
}

// Pages of one origin (the same tickets above, and the same ticket of their own or none) are
// not merged again: they share a source, but every page gets a DOM of its own.
TEST_F(PrintTicketManagerTest, PagesOfOneOriginShareTheirSourceNotTheirDom) {
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d").Get()), S_OK);
  const auto landscape = [](const char16_t* name) {
    return WithTicket(MakeComObject<FakeFixedPage>(name), kLandscape);
  };

  // The source of p1 is the one that every later plain page of this document must share.
  const auto [first, source] = UpdatePage(Plain(u"/p1"), TicketUse::kRead);
  const ComPtr<IXMLDOMDocument2> held(first);  // so that no new DOM takes its address
  for (TicketUse use : {TicketUse::kRead, TicketUse::kChange}) {
    const auto [again, sameSource] = UpdatePage(Plain(u"/p2"), use);
    // Every update gives a new DOM, whether the page's ticket is to be read or changed.
    EXPECT_NE(again, first);
    EXPECT_EQ(sameSource, source);
  }

  // A page with a ticket of its own starts a new origin, and a second page with the same landscape
  // ticket shares it. A plain page after that gets yet another source and no landscape.
  const auto own = UpdatePage(landscape(u"/l1"));
  EXPECT_NE(own.second, source);
  EXPECT_NE(test::DomXml(own.first).find(u"psk:Landscape"), std::u16string::npos);
  EXPECT_TRUE(manager.HasPageTicket());
  EXPECT_EQ(UpdatePage(landscape(u"/l2")).second, own.second);
  const auto [copy, copySource] = UpdatePage(Plain(u"/p3"));
  EXPECT_NE(copySource, own.second);
  EXPECT_FALSE(manager.HasPageTicket());
  EXPECT_EQ(test::DomXml(copy).find(u"psk:Landscape"), std::u16string::npos);

  // A new document ticket starts a new origin, so the next plain page's source differs from the
  // last one's.
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d2").Get()), S_OK);
  EXPECT_NE(UpdatePage(Plain(u"/p4")).second, copySource);
}

// Every page ticket is what a fresh merge gives (a copy of the document ticket merged with the
// page's own), even when a ticket that was lent has been changed in place since.
TEST_F(PrintTicketManagerTest, PageTicketsFollowChangesMadeInPlace) {
  const auto writeMedia = WriteMedia;
  const auto mediaOf = MediaOf;
  const auto landscape = [](const char16_t* name) {
    return WithTicket(MakeComObject<FakeFixedPage>(name), kLandscape);
  };
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d").Get()), S_OK);

  // The document ticket changed after the first page: the next page sees it as it is, and so
  // does the page after a second change made while it is still held.
  struct Kind {
    const char* what;
    std::function<ComPtr<FakeFixedPage>(const char16_t*)> page;
  } kinds[] = {{"without a ticket", Plain}, {"with a ticket", landscape}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    UpdatePage(kind.page(u"/1"));
    IXMLDOMDocument2* document = nullptr;
    // The document ticket is lent here and not returned until after the loop, and both changes are
    // made to the lent DOM itself.
    ASSERT_EQ(manager.GetTicket(kDocumentScope, &document), S_OK);
    ASSERT_EQ(writeMedia(document, u"ISOA6"), S_OK);
    // ISOA6 after the first page and ISOA5 while the ticket is still lent: each later page must be
    // merged from the document ticket as it stands, not from a result kept for an earlier page.
    EXPECT_EQ(mediaOf(UpdatePage(kind.page(u"/2")).first), "ISOA6");
    ASSERT_EQ(writeMedia(document, u"ISOA5"), S_OK);
    EXPECT_EQ(mediaOf(UpdatePage(kind.page(u"/3")).first), "ISOA5");
  }

  // Given back: pages share their source again, and still see the last change.
  manager.ReturnTicket(kDocumentScope);
  const auto [ticket, source] = UpdatePage(Plain(u"/p4"));
  // Returning the ticket keeps its last in-place change as the document ticket's content.
  EXPECT_EQ(mediaOf(ticket), "ISOA5");
  EXPECT_EQ(UpdatePage(Plain(u"/p5")).second, source);

  // What the holder of one page's ticket does to it reaches no other page.
  for (TicketUse use : {TicketUse::kRead, TicketUse::kChange}) {
    // Changing the ticket of p6 or l4 to ISOA3 must leave the next page of the same kind at ISOA5
    // for both uses. So pages of one origin never share a DOM that one holder could change for the
    // others.
    ASSERT_EQ(writeMedia(UpdatePage(Plain(u"/p6"), use).first, u"ISOA3"), S_OK);
    EXPECT_EQ(mediaOf(UpdatePage(Plain(u"/p7"), use).first), "ISOA5");
    ASSERT_EQ(writeMedia(UpdatePage(landscape(u"/l4"), use).first, u"ISOA3"), S_OK);
    EXPECT_EQ(mediaOf(UpdatePage(landscape(u"/l5"), use).first), "ISOA5");
  }
}

// A page ticket updated without being lent is the page's ticket as of its update, whenever it
// is asked for.
TEST_F(PrintTicketManagerTest, APageTicketAskedForLaterIsAsOfItsUpdate) {
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d").Get()), S_OK);
  // Updated without asking for the ticket; the page ticket is fixed as of this call.
  ASSERT_EQ(manager.UpdatePageTicket(Plain(u"/p1").Get()), S_OK);
  IXMLDOMDocument2* document = nullptr;
  ASSERT_EQ(manager.GetTicket(kDocumentScope, &document), S_OK);
  ASSERT_EQ(WriteMedia(document, u"ISOA6"), S_OK);
  manager.ReturnTicket(kDocumentScope);
  IXMLDOMDocument2* page = nullptr;
  ASSERT_EQ(manager.GetTicket(kPageScope, &page), S_OK);
  // The document's change to ISOA6 came after p1's update and is not seen; only the update for p2
  // picks it up.
  EXPECT_EQ(MediaOf(page), "ISOA4");
  ASSERT_EQ(manager.UpdatePageTicket(Plain(u"/p2").Get()), S_OK);
  ASSERT_EQ(manager.GetTicket(kPageScope, &page), S_OK);
  EXPECT_EQ(MediaOf(page), "ISOA6");
}

// The strip list keeps N-up out of every scope, unless a part's own ticket asks for it.
TEST_F(PrintTicketManagerTest, APartTicketBringsAStrippedFeatureBack) {
  // The sequence's own nine-up ticket restores the job N-up feature in the job scope, and the
  // document inherits it. DocumentNUp, which no part asked for, stays stripped.
  auto sequence = WithTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s"), kNineUp);
  ASSERT_EQ(manager.UpdateJobTicket(sequence.Get()), S_OK);
  EXPECT_TRUE(HasFeature(kJobScope, u"JobNUpAllDocumentsContiguously"));
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d").Get()), S_OK);
  EXPECT_TRUE(HasFeature(kDocumentScope, u"JobNUpAllDocumentsContiguously"));
  EXPECT_FALSE(HasFeature(kDocumentScope, u"DocumentNUp"));

  // A new job without a ticket strips the feature again. A page ticket asking for it then puts it
  // into the page scope only, leaving the document scope without it.
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s2").Get()), S_OK);
  EXPECT_FALSE(HasFeature(kJobScope, u"JobNUpAllDocumentsContiguously"));
  auto page = WithTicket(MakeComObject<FakeFixedPage>(u"/p"), kNineUp);
  ASSERT_EQ(manager.UpdateDocumentTicket(MakeComObject<FakeFixedDocument>(u"/d2").Get()), S_OK);
  UpdatePage(page);
  EXPECT_TRUE(HasFeature(kPageScope, u"JobNUpAllDocumentsContiguously"));
  EXPECT_FALSE(HasFeature(kDocumentScope, u"JobNUpAllDocumentsContiguously"));
}

// A merge that fails, or a ticket part that does not load, changes no ticket.
TEST_F(PrintTicketManagerTest, AFailedMergeLeavesTheScopesTicketAsItWas) {
  ASSERT_EQ(manager.UpdateJobTicket(MakeComObject<FakeFixedDocumentSequence>(u"/s").Get()), S_OK);
  auto landscape = WithTicket(MakeComObject<FakeFixedDocument>(u"/d"), kLandscape);
  ASSERT_EQ(manager.UpdateDocumentTicket(landscape.Get()), S_OK);
  UpdatePage(Plain(u"/p"));
  // The three scopes' texts are recorded before any failure is attempted.
  const std::u16string job = TicketText(kJobScope);
  const std::u16string document = TicketText(kDocumentScope);
  const std::u16string page = TicketText(kPageScope);

  // A DOM whose root is not a print ticket cannot be merged into the document or the job scope. A
  // ticket part cut off inside its first tag makes the document and page updates fail.
  auto notATicket = test::LoadTicketDom(u"<Other xmlns=\"urn:other\"/>");
  EXPECT_TRUE(FAILED(manager.MergeTicket(kDocumentScope, notATicket.Get())));
  EXPECT_TRUE(FAILED(manager.MergeTicket(kJobScope, notATicket.Get())));
  auto broken = MakeComObject<FakeFixedDocument>(u"/d2");
  broken->SetPrintTicket(MakeComObject<FakePrintTicketPart>(u"/t.xml", "<psf:Print").Get());
  EXPECT_TRUE(FAILED(manager.UpdateDocumentTicket(broken.Get())));
  auto brokenPage = MakeComObject<FakeFixedPage>(u"/p2");
  brokenPage->SetPrintTicket(MakeComObject<FakePrintTicketPart>(u"/t.xml", "<psf:Print").Get());
  IXMLDOMDocument2* ticket = nullptr;
  EXPECT_TRUE(FAILED(manager.UpdatePageTicket(brokenPage.Get(), &ticket)));

  // None of the four failures changed any scope, including the page scope, although a page update
  // was attempted.
  EXPECT_EQ(TicketText(kJobScope), job);
  EXPECT_EQ(TicketText(kDocumentScope), document);
  EXPECT_EQ(TicketText(kPageScope), page);
}

TEST_F(PrintTicketManagerTest, ScopesAndPrerequisitesAreChecked) {
  IXMLDOMDocument2* ticket = nullptr;
  // An unknown scope given to GetTicket gives E_FAIL and still sets the out pointer to null,
  // whereas MergeTicket rejects an unknown scope with E_INVALIDARG.
  EXPECT_EQ(manager.GetTicket(3, &ticket), E_FAIL);
  EXPECT_EQ(ticket, nullptr);
  auto delta = test::LoadTicketDom(kLandscape);
  EXPECT_EQ(manager.MergeTicket(kPageScope, delta.Get()), E_PENDING);  // no document ticket yet
  EXPECT_EQ(manager.MergeTicket(5, delta.Get()), E_INVALIDARG);

  // Without a user ticket there is no job ticket, so even the job scope reports E_PENDING.
  PrintTicketManager empty;
  EXPECT_EQ(empty.GetTicket(kJobScope, &ticket), E_PENDING);
  EXPECT_EQ(empty.MergeTicket(kJobScope, delta.Get()), E_PENDING);
}

TEST_F(PrintTicketManagerTest, WritesTicketPartsUnderUniqueNames) {
  IXMLDOMDocument2* job = nullptr;
  // The job ticket is available straight after SetUp, without an UpdateJobTicket call.
  ASSERT_EQ(manager.GetTicket(kJobScope, &job), S_OK);
  auto consumer = MakeComObject<test::RecordingConsumer>();
  ComPtr<IPartPrintTicket> first, second;
  // Two writes with the same LO prefix must still create two parts, with different names of the
  // form /PT_LO_n_n.xml.
  ASSERT_EQ(manager.WriteTicketPart(consumer.Get(), job, u"LO", &first), S_OK);
  ASSERT_EQ(manager.WriteTicketPart(consumer.Get(), job, u"LO", &second), S_OK);
  ASSERT_EQ(consumer->created.size(), 2u);
  for (const std::string& created : consumer->created)
    EXPECT_TRUE(std::regex_match(created, std::regex("new /PT_LO_[0-9]+_[0-9]+\\.xml"))) << created;
  EXPECT_NE(consumer->created[0], consumer->created[1]);

  // The part holds the ticket as it stands.
  const std::string& written =
      static_cast<FakePrintTicketPart*>(static_cast<IPartPrintTicket*>(first.Get()))->Content();
  // Reloading the written UTF-8 and serializing it again must give exactly the job DOM's text.
  auto reloaded = test::LoadTicketDom(Utf8ToUtf16(written));
  EXPECT_EQ(test::DomXml(reloaded.Get()), test::DomXml(job));
  // Without a consumer to create the part in, the write reports E_PENDING.
  EXPECT_EQ(manager.WriteTicketPart(nullptr, job, u"LO", &first), E_PENDING);
}

TEST_F(PrintTicketManagerTest, GivesCapabilitiesForATicket) {
  IXMLDOMDocument2* job = nullptr;
  ASSERT_EQ(manager.GetTicket(kJobScope, &job), S_OK);
  ComPtr<IXMLDOMDocument2> capabilities;
  // The capabilities built for the job ticket are expected to describe the imageable size.
  ASSERT_EQ(manager.GetCapabilities(job, &capabilities), S_OK);
  EXPECT_NE(test::DomXml(capabilities.Get()).find(u"PageImageableSize"), std::u16string::npos);
}

}  // namespace
}  // namespace kx
