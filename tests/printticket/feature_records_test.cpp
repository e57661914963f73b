// The feature records: small tickets in, values out; and what a writer writes reads back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "binding_settings.h"
#include "duplex_settings.h"
#include "input_bin_settings.h"
#include "job_info_settings.h"
#include "kx/utf16.h"
#include "media_size_settings.h"
#include "mirror_settings.h"
#include "nup_settings.h"
#include "poster_settings.h"
#include "resolution_settings.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using test::kPrivateNamespace;
using test::TicketXml;

// Open builds the root element its root argument names, so capabilities documents can be read too.
// Each call replaces dom and document, so an earlier reference becomes invalid.
class FeatureRecordTest : public test::ComApartmentTest {
 protected:
  PrintTicketDocument& Open(std::u16string_view body, TicketRoot root = TicketRoot::PrintTicket) {
    dom = test::LoadTicketDom(TicketXml(
        body, root == TicketRoot::PrintTicket ? u"psf:PrintTicket" : u"psf:PrintCapabilities"));
    document = std::make_unique<PrintTicketDocument>(root, kPrivateNamespace, dom.Get());
    return *document;
  }

  ComPtr<IXMLDOMDocument2> dom;
  std::unique_ptr<PrintTicketDocument> document;
};

// Builds a feature with one named option; inside goes into the option, so scored properties can be
// nested there.
std::u16string Option(std::u16string_view feature, std::u16string_view option,
                      std::u16string_view inside = u"") {
  return u"<psf:Feature name=\"" + std::u16string(feature) + u"\"><psf:Option name=\"" +
         std::u16string(option) + u"\">" + std::u16string(inside) + u"</psf:Option></psf:Feature>";
}

// Builds a scored property whose value is typed integer by default; duplex modes pass "string".
std::u16string Scored(std::u16string_view name, std::u16string_view value,
                      std::u16string_view type = u"integer") {
  return u"<psf:ScoredProperty name=\"" + std::u16string(name) + u"\"><psf:Value xsi:type=\"xsd:" +
         std::u16string(type) + u"\">" + std::u16string(value) +
         u"</psf:Value></psf:ScoredProperty>";
}

// Builds a plain property whose value is typed string by default; numeric members pass "integer".
std::u16string Property(std::u16string_view name, std::u16string_view value,
                        std::u16string_view type = u"string") {
  return u"<psf:Property name=\"" + std::u16string(name) + u"\"><psf:Value xsi:type=\"xsd:" +
         std::u16string(type) + u"\">" + std::u16string(value) + u"</psf:Value></psf:Property>";
}

// --- media size and imageable area

TEST_F(FeatureRecordTest, MediaSizeKeepsDefaultsForWhatIsAbsent) {
  auto& ticket = Open(
      Option(u"psk:PageMediaSize", u"psk:ISOA4",
             Scored(u"psk:MediaSizeWidth", u"210000") + Scored(u"psk:MediaSizeHeight", u"297000")));
  MediaSizeSettings media;
  // Only the size option is present, so the read reports S_FEATURES_ABSENT yet still fills what it
  // found. The rest keep their defaults: portrait, −1 document margins and a custom paper temp of
  // 256.
  EXPECT_EQ(ReadMediaSize(ticket, &media), S_FEATURES_ABSENT);
  EXPECT_EQ(media.mediaName, u"ISOA4");
  EXPECT_FALSE(media.privateName);
  EXPECT_EQ(media.width, 210000);
  EXPECT_EQ(media.height, 297000);
  EXPECT_EQ(media.orientation, kPortrait);
  EXPECT_EQ(media.docMargins[0], -1);
  EXPECT_EQ(media.customPaperTemp, 256);
}

TEST_F(FeatureRecordTest, MediaSizeWithoutHeightChangesNothingOfTheSize) {
  auto& ticket =
      Open(Option(u"psk:PageMediaSize", u"psk:ISOA3", Scored(u"psk:MediaSizeWidth", u"297000")) +
           Option(u"psk:PageOrientation", u"psk:ReverseLandscape"));
  MediaSizeSettings media;
  ReadMediaSize(ticket, &media);
  // Without MediaSizeHeight the ISOA3 option is dropped whole, so the name and width stay
  // NorthAmericaLetter and 215900. Orientation, a separate feature, is still read.
  EXPECT_EQ(media.mediaName, u"NorthAmericaLetter");
  EXPECT_EQ(media.width, 215900);
  EXPECT_EQ(media.orientation, kReverseLandscape);
}

TEST_F(FeatureRecordTest, MediaSizeRoundTrips) {
  struct Case {
    const char* description;
    std::u16string name;
    bool privateName;
  } cases[] = {{"keywords size", u"ISOA5", false},
               {"private size", u"Postcard2L", true},
               {"custom size", u"CustomMediaSize", false}};
  // Each case starts from an empty ticket and writes every field, the data group's members
  // included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    auto& ticket = Open(u"");
    MediaSizeSettings written;
    written.mediaName = c.name;
    written.privateName = c.privateName;
    written.width = 123456;
    written.height = 234567;
    written.orientation = kLandscape;
    written.customUnitType = 1;
    written.transverseMode = 1;
    written.thicknessType = 2;
    written.useFixedMargin = 1;
    written.docMargins[2] = 5000;
    written.outMargins[3] = 7000;
    written.customPaperTemp = -5;
    ASSERT_EQ(WriteMediaSize(ticket, written), S_OK);
    ASSERT_EQ(WriteMediaSize(ticket, written), S_OK);  // rewriting leaves no duplicates

    MediaSizeSettings read;
    EXPECT_EQ(ReadMediaSize(ticket, &read), S_OK);
    EXPECT_EQ(read.mediaName, c.name);
    EXPECT_EQ(read.privateName, c.privateName);
    EXPECT_EQ(read.width, 123456);
    EXPECT_EQ(read.height, 234567);
    EXPECT_EQ(read.orientation, kLandscape);
    EXPECT_EQ(read.customUnitType, 1);
    EXPECT_EQ(read.transverseMode, 1);
    EXPECT_EQ(read.thicknessType, 2);
    EXPECT_EQ(read.useFixedMargin, 1);
    EXPECT_EQ(read.docMargins[2], 5000);
    EXPECT_EQ(read.outMargins[3], 7000);
    EXPECT_EQ(read.customPaperTemp, -5);
    const std::u16string xml = test::DomXml(dom.Get());
    // The first and the last match fall at the same place, which shows there is one PageMediaSize
    // feature after the two writes.
    EXPECT_EQ(xml.find(u"psf:Feature name=\"psk:PageMediaSize\""),
              xml.rfind(u"psf:Feature name=\"psk:PageMediaSize\""));
    // Only CustomMediaSize writes its width as a ParameterInit; the named sizes do not.
    const bool custom = c.name == u"CustomMediaSize";
    EXPECT_EQ(
        xml.find(u"ParameterInit name=\"psk:PageMediaSizeMediaSizeWidth\"") != std::u16string::npos,
        custom);
    // A private size name is written with the kx prefix.
    EXPECT_EQ(xml.find(u"name=\"kx:Postcard2L\"") != std::u16string::npos, c.privateName);
  }
}

TEST_F(FeatureRecordTest, ReadsTheImageableAreaOfCapabilities) {
  auto& capabilities = Open(u"<psf:Property name=\"psk:PageImageableSize\">" +
                                Property(u"psk:ImageableSizeWidth", u"210000", u"integer") +
                                Property(u"psk:ImageableSizeHeight", u"297000", u"integer") +
                                u"<psf:Property name=\"psk:ImageableArea\">" +
                                Property(u"psk:OriginWidth", u"3000", u"integer") +
                                Property(u"psk:OriginHeight", u"3000", u"integer") +
                                Property(u"psk:ExtentWidth", u"204000", u"integer") +
                                Property(u"psk:ExtentHeight", u"289000", u"integer") +
                                u"</psf:Property></psf:Property>",
                            TicketRoot::PrintCapabilities);
  // Capabilities hold the imageable size and area in microns.
  ImageableAreaSettings area{};
  ASSERT_EQ(ReadImageableArea(capabilities, &area), S_OK);
  EXPECT_EQ(area.imageableWidth, 210000);
  EXPECT_EQ(area.imageableHeight, 297000);
  EXPECT_EQ(area.originWidth, 3000);
  EXPECT_EQ(area.extentHeight, 289000);

  auto& empty = Open(u"", TicketRoot::PrintCapabilities);
  // With no PageImageableSize property the read reports kElementNotFound.
  EXPECT_EQ(ReadImageableArea(empty, &area), kElementNotFound);
}

// --- job information

TEST_F(FeatureRecordTest, JobInfoReadsItsGroupsAndTakesLowSixteenBits) {
  auto& ticket =
      Open(u"<psf:Property name=\"kx:JobSettingData\">" + Property(u"kx:SeparateTrayMode", u"on") +
           Property(u"kx:BandingPortraitSize", u"70000", u"integer") + u"</psf:Property>");
  JobInfoSettings info;
  EXPECT_EQ(ReadJobInfo(ticket, &info), S_OK);
  EXPECT_EQ(info.separateTrayMode, 0);  // "on" is not "On"
  // 70000 keeps its low 16 bits: 70000 − 65536 = 4464.
  EXPECT_EQ(info.bandingPortraitSize, 4464);
  // Members that are absent keep their defaults: code page 1252 and an empty user name.
  EXPECT_EQ(info.codePage, 1252u);
  EXPECT_TRUE(info.defaultUserName.empty());
}

TEST_F(FeatureRecordTest, JobInfoRoundTrips) {
  auto& ticket = Open(u"");
  JobInfoSettings written;
  written.defaultUserName = u"Ada";
  written.computerName = u"LAB-7";
  written.codePage = 932;
  written.separateTrayMode = 1;
  written.divideCondition = u"Pages=10";
  written.bandingLandscapeFlag = 65535;
  written.halftoneReduction = 1;
  written.draftMode = 1;
  ASSERT_EQ(WriteJobInfo(ticket, written), S_OK);
  JobInfoSettings read;
  ASSERT_EQ(ReadJobInfo(ticket, &read), S_OK);
  EXPECT_EQ(read.defaultUserName, u"Ada");
  EXPECT_EQ(read.computerName, u"LAB-7");
  EXPECT_EQ(read.codePage, 932u);
  EXPECT_EQ(read.separateTrayMode, 1);
  EXPECT_EQ(read.divideCondition, u"Pages=10");
  // 65535 comes back as 65535, not as a negative number.
  EXPECT_EQ(read.bandingLandscapeFlag, 65535);
  EXPECT_EQ(read.halftoneReduction, 1);
  EXPECT_EQ(read.draftMode, 1);
}

// --- duplex, input bin, binding

TEST_F(FeatureRecordTest, ReadsDuplexOptionsAndModes) {
  // source is −1 when there is no job duplex feature, and psk:DocumentDuplex is not read at all.
  // DuplexMode picks the automatic or manual row of the edge. An unknown mode keeps the automatic
  // row with mode 0.
  struct Case {
    std::u16string body;
    int source, duplex, mode;
  } cases[] = {
      {u"", -1, kOneSided, 0},
      {Option(u"psk:DocumentDuplex", u"psk:TwoSidedLongEdge"), -1, kOneSided, 0},
      {Option(u"psk:JobDuplexAllDocumentsContiguously", u"psk:OneSided"), 0, kOneSided, 0},
      {Option(u"psk:JobDuplexAllDocumentsContiguously", u"psk:TwoSidedShortEdge"), 0,
       kShortEdgeAutomatic, 0},
      {Option(u"psk:JobDuplexAllDocumentsContiguously", u"psk:TwoSidedShortEdge",
              Scored(u"psk:DuplexMode", u"Automatic", u"string")),
       0, kShortEdgeAutomatic, 1},
      {Option(u"psk:JobDuplexAllDocumentsContiguously", u"psk:TwoSidedLongEdge",
              Scored(u"psk:DuplexMode", u"Manual", u"string")),
       0, kLongEdgeManual, 2},
      {Option(u"psk:JobDuplexAllDocumentsContiguously", u"psk:TwoSidedLongEdge",
              Scored(u"psk:DuplexMode", u"Other", u"string")),
       0, kLongEdgeAutomatic, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body.begin(), c.body.end()));
    DuplexSettings duplex;
    ASSERT_EQ(ReadDuplex(Open(c.body), &duplex), S_OK);
    EXPECT_EQ(duplex.source, c.source);
    EXPECT_EQ(duplex.duplex, c.duplex);
    EXPECT_EQ(duplex.mode, c.mode);
  }
}

TEST_F(FeatureRecordTest, DuplexRoundTripsAndRefusesBadIndexes) {
  auto& ticket = Open(u"");
  // The brace order is source, duplex row, mode, firstPaper, subMode.
  DuplexSettings written{0, kLongEdgeManual, 2, 1, 2};
  ASSERT_EQ(WriteDuplex(ticket, written), S_OK);
  DuplexSettings read;
  ASSERT_EQ(ReadDuplex(ticket, &read), S_OK);
  EXPECT_EQ(read.source, 0);
  EXPECT_EQ(read.duplex, kLongEdgeManual);
  EXPECT_EQ(read.mode, 2);
  EXPECT_EQ(read.firstPaper, 1);
  EXPECT_EQ(read.subMode, 2);
  // The manual row is written with a Manual DuplexMode.
  EXPECT_NE(test::DomXml(dom.Get()).find(u"Manual"), std::u16string::npos);

  DuplexSettings bad{0, 5, 0, 0, 0};
  // Row 5 is past the five duplex rows, 0 to 4.
  EXPECT_EQ(WriteDuplex(ticket, bad), E_INVALIDARG);
}

// kx:Tray2 is row 3 of the bin table. psk:Tray1 is not in the table under psk, so slot 0 stays 0.
// psk:Manual is row 10 and kx:MPTray row 11. The slots default to 0 and 1.
TEST_F(FeatureRecordTest, ReadsInputBinsByNamespace) {
  struct Case {
    const char* description;
    std::u16string body;
    std::uint32_t slot0, slot1;
    int invalid;
  } cases[] = {
      {"nothing", u"", 0, 1, 0},
      {"private tray", Option(u"psk:PageInputBin", u"kx:Tray2"), 3, 1, 0},
      {"tray in the wrong namespace", Option(u"psk:PageInputBin", u"psk:Tray1"), 0, 1, 0},
      {"manual feed", Option(u"psk:PageInputBin", u"psk:Manual"), 10, 1, 0},
      {"second bin", Option(u"kx:JobInput2ndBin", u"kx:MPTray"), 0, 11, 0},
      {"invalid second bin",
       u"<psf:Property name=\"kx:PageInputBinData\">" +
           Property(u"kx:SecondBinData", u"InvalidSecondBinData") + u"</psf:Property>",
       0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    InputBinSettings bins;
    // The preset 7 shows the reader always sets secondBinInvalid: to 0, unless SecondBinData reads
    // InvalidSecondBinData.
    bins.secondBinInvalid = 7;
    ASSERT_EQ(ReadInputBin(Open(c.body), &bins), S_OK);
    EXPECT_EQ(bins.binIndex[0], c.slot0);
    EXPECT_EQ(bins.binIndex[1], c.slot1);
    EXPECT_EQ(bins.secondBinInvalid, c.invalid);
  }
}

TEST_F(FeatureRecordTest, InputBinRoundTrips) {
  auto& ticket = Open(u"");
  InputBinSettings written;
  ASSERT_EQ(written.SetSlot(0, 5), S_OK);
  ASSERT_EQ(written.SetSlot(1, 10), S_OK);
  // Slot 2 and row 12 fall past the two slots and the twelve bin rows, so SetSlot returns E_FAIL.
  EXPECT_EQ(written.SetSlot(2, 0), E_FAIL);
  EXPECT_EQ(written.SetSlot(0, 12), E_FAIL);
  written.secondBinInvalid = 1;
  ASSERT_EQ(WriteInputBin(ticket, &written), S_OK);
  InputBinSettings read;
  ASSERT_EQ(ReadInputBin(ticket, &read), S_OK);
  EXPECT_EQ(read.binIndex[0], 5u);
  // Row 5 is named Tray4. Manual feed, row 10, is a psk name, so binPrivate is 0.
  EXPECT_EQ(read.binName[0], u"Tray4");
  EXPECT_EQ(read.binIndex[1], 10u);
  EXPECT_EQ(read.binPrivate[1], 0u);
  EXPECT_EQ(read.secondBinInvalid, 1);
}

TEST_F(FeatureRecordTest, ReadsABookletBindingWithSets) {
  auto& ticket = Open(
      u"<psf:Feature name=\"psk:JobBindAllDocuments\"><psf:Option name=\"psk:Booklet\">"
      u"<psf:ScoredProperty name=\"psk:BindingGutter\"><psf:ParameterRef "
      u"name=\"psk:JobBindAllDocumentsGutter\"/></psf:ScoredProperty>" +
      Scored(u"kx:DependOnDuplex", u"False", u"string") + u"</psf:Option>" +
      Property(u"kx:BindingOptionControl", u"On") +
      Option(u"kx:BookletPrintingMethod", u"kx:DivideIntoSets") + u"</psf:Feature>" +
      u"<psf:ParameterInit name=\"psk:JobBindAllDocumentsGutter\"><psf:Value "
      u"xsi:type=\"xsd:integer\">10000</psf:Value></psf:ParameterInit>"
      u"<psf:ParameterInit name=\"kx:JobBindBookletDivideSheets\"><psf:Value "
      u"xsi:type=\"xsd:integer\">5</psf:Value></psf:ParameterInit>");
  BindingSettings binding;
  // The preset 1 shows that DependOnDuplex "False" is read as 0. The gutter reaches the record
  // through its ParameterRef to the ParameterInit of 10000, and divideSheets comes from its own
  // ParameterInit.
  binding.dependOnDuplex = 1;
  ASSERT_EQ(ReadBinding(ticket, &binding), S_OK);
  EXPECT_EQ(binding.feature, 0);
  EXPECT_EQ(binding.binding, kBooklet);
  EXPECT_EQ(binding.gutter, 10000u);
  EXPECT_EQ(binding.dependOnDuplex, 0u);
  EXPECT_EQ(binding.optionControl, 1);
  EXPECT_EQ(binding.bookletMethod, 1);
  EXPECT_EQ(binding.divideSheets, 5u);
}

TEST_F(FeatureRecordTest, AnUnknownBindingKeepsTheBindingButReadsTheRest) {
  auto& ticket = Open(
      u"<psf:Feature name=\"psk:JobBindAllDocuments\"><psf:Option "
      u"name=\"psk:BindTopLeft\"/>" +
      Option(u"kx:BindingUnit", u"kx:inches") + u"</psf:Feature>");
  BindingSettings binding;
  ASSERT_EQ(ReadBinding(ticket, &binding), S_OK);
  EXPECT_EQ(binding.feature, 0);
  // BindTopLeft is not a binding name, so binding keeps its default kBindLeft. The unit
  // sub-feature is still read, and inches is 1.
  EXPECT_EQ(binding.binding, kBindLeft);
  EXPECT_EQ(binding.unit, 1);
}

TEST_F(FeatureRecordTest, BindingRoundTripsAndRefusesBadIndexes) {
  auto& ticket = Open(u"");
  BindingSettings written;
  written.feature = 0;
  written.binding = kBookletReverseFlip;
  written.gutter = 12000;
  written.gutterControl = 1;
  written.unit = 1;
  written.dependOnDuplex = 1;
  written.optionControl = 1;
  written.bookletMethod = 1;
  written.divideSheets = 3;
  ASSERT_EQ(WriteBinding(ticket, written), S_OK);
  // Writing a second time replaces the first write, so the read below sees one binding.
  ASSERT_EQ(WriteBinding(ticket, written), S_OK);
  BindingSettings read;
  ASSERT_EQ(ReadBinding(ticket, &read), S_OK);
  EXPECT_EQ(read.binding, kBookletReverseFlip);
  EXPECT_EQ(read.gutter, 12000u);
  EXPECT_EQ(read.gutterControl, 1);
  EXPECT_EQ(read.unit, 1);
  EXPECT_EQ(read.dependOnDuplex, 1u);
  EXPECT_EQ(read.optionControl, 1);
  EXPECT_EQ(read.bookletMethod, 1);
  EXPECT_EQ(read.divideSheets, 3u);

  const std::u16string before = test::DomXml(dom.Get());
  // Rows run 0 to 5, so 6 is refused before anything is touched, and the serialized DOM matches
  // the one taken before.
  written.binding = 6;
  EXPECT_EQ(WriteBinding(ticket, written), E_INVALIDARG);
  EXPECT_EQ(test::DomXml(dom.Get()), before);
}

// --- N-up, poster, mirror

std::u16string NUp(std::u16string_view pages, std::u16string_view direction,
                   std::u16string_view border) {
  // The option carries no name, and PagesPerSheet is its scored property. An empty direction or
  // border leaves that sub-feature out.
  std::u16string body = u"<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option>" +
                        Scored(u"psk:PagesPerSheet", pages) + u"</psf:Option>";
  if (!direction.empty()) body += Option(u"psk:PresentationDirection", direction);
  if (!border.empty()) body += Option(u"kx:BorderLine", border);
  return body + u"</psf:Feature>";
}

TEST_F(FeatureRecordTest, ReadsNUpRequests) {
  struct Case {
    const char* description;
    std::u16string body;
    int feature, pages, direction, border;
  } cases[] = {
      {"no N-up", u"", -1, 1, 0, 0},
      {"driver ticket", NUp(u"4", u"psk:BottomLeft", u"kx:SolidLine"), 0, 4, 3, 1},
      {"application ticket without BorderLine", NUp(u"2", u"psk:BottomRight", u""), 0, 2, 1, 0},
      {"zero pages", NUp(u"0", u"psk:RightBottom", u""), 0, 1, 0, 0},
  };
  // Without the feature the record keeps feature −1 and 1 page. BottomLeft is direction 3 and
  // SolidLine is border 1. A count of 0 is not taken, so the pages stay at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NUpSettings nup;
    ASSERT_EQ(ReadNUp(Open(c.body), &nup), S_OK);
    EXPECT_EQ(nup.feature, c.feature);
    EXPECT_EQ(nup.pagesPerSheet, c.pages);
    EXPECT_EQ(nup.direction, c.direction);
    EXPECT_EQ(nup.border, c.border);
  }
}

TEST_F(FeatureRecordTest, NUpRoundTripsAndZeroPagesRemovesIt) {
  auto& ticket = Open(Option(u"psk:DocumentNUp", u"psk:Anything"));
  // The order is feature, pages, direction, border. Writing removes the psk:DocumentNUp feature
  // the ticket started with.
  NUpSettings written{0, 9, 2, 2};
  ASSERT_EQ(WriteNUp(ticket, written), S_OK);
  EXPECT_EQ(ticket.FeatureExists(u"DocumentNUp"), kElementNotFound);
  NUpSettings read;
  ASSERT_EQ(ReadNUp(ticket, &read), S_OK);
  EXPECT_EQ(read.feature, 0);
  EXPECT_EQ(read.pagesPerSheet, 9);
  EXPECT_EQ(read.direction, 2);
  EXPECT_EQ(read.border, 2);

  // Writing zero pages removes the job N-up feature instead of writing a 0.
  written.pagesPerSheet = 0;
  ASSERT_EQ(WriteNUp(ticket, written), S_OK);
  EXPECT_EQ(ticket.FeatureExists(u"JobNUpAllDocumentsContiguously"), kElementNotFound);
}

TEST_F(FeatureRecordTest, ReadsPosters) {
  PosterSettings poster;
  // The preset 9 shows that an absent poster resets sheetsPerPage to 0.
  poster.sheetsPerPage = 9;
  ASSERT_EQ(ReadPoster(Open(u""), &poster), S_OK);
  EXPECT_EQ(poster.sheetsPerPage, 0);

  auto& ticket = Open(u"<psf:Feature name=\"psk:PagePoster\"><psf:Option>" +
                      Scored(u"psk:SheetsPerPage", u"9") + u"</psf:Option>" +
                      Option(u"kx:PagePrintCutOutLine", u"kx:On") + u"</psf:Feature>" +
                      u"<psf:Property name=\"kx:PagePosterData\">" +
                      Property(u"kx:HideFlag", u"257", u"integer") + u"</psf:Property>");
  ASSERT_EQ(ReadPoster(ticket, &poster), S_OK);
  // SheetsPerPage 9 comes from the unnamed option, and the cut-out line kx:On reads as 1; a
  // HideFlag of 257 − 256 leaves 1.
  EXPECT_EQ(poster.sheetsPerPage, 9);
  EXPECT_EQ(poster.cutOutLine, 1);
  EXPECT_EQ(poster.hideFlag, 1);  // low byte
}

TEST_F(FeatureRecordTest, ReverseImageCountsOnlyInThePrivateNamespace) {
  MirrorSettings mirror;
  // Only a kx:On option sets reverse; psk:On under the same feature is not counted.
  ASSERT_EQ(ReadMirror(Open(Option(u"kx:PageReverseImage", u"psk:On")), &mirror), S_OK);
  EXPECT_EQ(mirror.reverse, 0);
  ASSERT_EQ(ReadMirror(Open(Option(u"kx:PageReverseImage", u"kx:On") +
                            Option(u"psk:PageMirrorImage", u"psk:MirrorImageHeight")),
                       &mirror),
            S_OK);
  EXPECT_EQ(mirror.reverse, 1);
  EXPECT_EQ(mirror.mirror, 1);
}

TEST_F(FeatureRecordTest, MirrorRoundTripsEvenWhenOff) {
  auto& ticket = Open(u"");
  // The order is mirror, reverse. Index 2 (None) and reverse 0 still write both features.
  ASSERT_EQ(WriteMirror(ticket, MirrorSettings{2, 0}), S_OK);
  EXPECT_EQ(ticket.FeatureExists(u"PageMirrorImage"), S_OK);
  EXPECT_NE(test::DomXml(dom.Get()).find(u"kx:PageReverseImage"), std::u16string::npos);
  MirrorSettings read{0, 1};
  ASSERT_EQ(ReadMirror(ticket, &read), S_OK);
  EXPECT_EQ(read.mirror, 2);
  EXPECT_EQ(read.reverse, 0);
}

// --- resolution

TEST_F(FeatureRecordTest, ReadsResolutionAndQuality) {
  auto resolution = [](std::u16string_view x, std::u16string_view y) {
    return Option(u"psk:PageResolution", u"kx:Res",
                  Scored(u"psk:ResolutionX", x) + Scored(u"psk:ResolutionY", y));
  };
  // 600 dpi is row 1 and turns HQ1200 off, and Photographic is quality 5. Unequal X and Y match no
  // row and change nothing. 300 dpi is row 2, and the HQ1200Mode On after it leaves hq at 1.
  struct Case {
    const char* description;
    std::u16string body;
    HRESULT result;
    int x, index, hq, quality;
  } cases[] = {
      {"nothing", u"", S_FEATURES_ABSENT, 1200, 0, 1, 0},
      {"600 dpi drops HQ",
       resolution(u"600", u"600") + Option(u"psk:PageOutputQuality", u"psk:Photographic"), S_OK,
       600, 1, 0, 5},
      {"pair not in the list", resolution(u"600", u"1200"), S_FEATURES_ABSENT, 1200, 0, 1, 0},
      {"HQ1200Mode after the resolution",
       resolution(u"300", u"300") + u"<psf:Property name=\"kx:PageResolutionData\">" +
           Property(u"kx:HQ1200Mode", u"On") + u"</psf:Property>",
       S_FEATURES_ABSENT, 300, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The order is resolutionX, resolutionY, highQuality1200, resolutionIndex, quality; each case
    // starts from 1200 dpi with HQ on.
    ResolutionSettings record{1200, 1200, 1, 0, 0};
    EXPECT_EQ(ReadResolution(Open(c.body), &record), c.result);
    EXPECT_EQ(record.resolutionX, c.x);
    EXPECT_EQ(record.resolutionIndex, c.index);
    EXPECT_EQ(record.highQuality1200, c.hq);
    EXPECT_EQ(record.quality, c.quality);
  }
}

// --- refused writes

// A writer refuses a record it cannot write before it changes anything in the ticket.
TEST_F(FeatureRecordTest, ARefusedWriteLeavesTheTicketAsItWas) {
  using Write = std::function<HRESULT(PrintTicketDocument&)>;
  // These builders start from a default record and change one field. The binding builder first
  // sets feature 0, so only the changed field is out of range.
  const auto media = [](auto change) {
    return [change](PrintTicketDocument& t) {
      MediaSizeSettings record;
      change(record);
      return WriteMediaSize(t, record);
    };
  };
  const auto duplex = [](DuplexSettings record) {
    return [record](PrintTicketDocument& t) { return WriteDuplex(t, record); };
  };
  const auto binding = [](auto change) {
    return [change](PrintTicketDocument& t) {
      BindingSettings record;
      record.feature = 0;
      change(record);
      return WriteBinding(t, record);
    };
  };
  const auto nup = [](NUpSettings record) {
    return [record](PrintTicketDocument& t) { return WriteNUp(t, record); };
  };
  struct Case {
    const char* what;
    Write write;
  } cases[] = {
      {"orientation", media([](MediaSizeSettings& m) { m.orientation = 4; })},
      {"thickness type", media([](MediaSizeSettings& m) { m.thicknessType = 3; })},
      {"no media name", media([](MediaSizeSettings& m) { m.mediaName.clear(); })},
      {"duplex source", duplex({2, 0, 0, 0, 0})},
      {"duplex row", duplex({0, 5, 0, 0, 0})},
      {"duplex mode", duplex({0, 1, 3, 0, 0})},
      {"duplex sub mode", duplex({0, 1, 1, 0, 3})},
      {"input bin",
       [](PrintTicketDocument& t) {
         InputBinSettings record;
         // kBinRows is one past the last bin row.
         record.binIndex[1] = kBinRows;
         return WriteInputBin(t, &record);
       }},
      {"binding feature", binding([](BindingSettings& b) { b.feature = 2; })},
      {"binding row", binding([](BindingSettings& b) { b.binding = 6; })},
      {"binding unit", binding([](BindingSettings& b) { b.unit = 2; })},
      {"gutter control", binding([](BindingSettings& b) { b.gutterControl = 2; })},
      {"option control", binding([](BindingSettings& b) { b.optionControl = -1; })},
      {"booklet method", binding([](BindingSettings& b) { b.bookletMethod = 2; })},
      {"N-up feature", nup({2, 4, 0, 0})},
      {"N-up direction", nup({0, 4, 4, 0})},
      {"N-up border", nup({0, 4, 0, 3})},
      {"mirror",
       [](PrintTicketDocument& t) {
         return WriteMirror(t, MirrorSettings{3, 0});
       }},
  };
  // The ticket is first filled with valid records of every kind, so each refused write has
  // existing features it could alter; the serialized DOM is the check.
  auto& ticket = Open(u"");
  MediaSizeSettings written;
  written.thicknessType = 2;
  BindingSettings bound;
  bound.feature = 0;
  const InputBinSettings bins;
  ASSERT_EQ(WriteMediaSize(ticket, written), S_OK);
  ASSERT_EQ(WriteDuplex(ticket, DuplexSettings{0, 3, 1, 1, 1}), S_OK);
  ASSERT_EQ(WriteInputBin(ticket, &bins), S_OK);
  ASSERT_EQ(WriteBinding(ticket, bound), S_OK);
  ASSERT_EQ(WriteNUp(ticket, NUpSettings{0, 4, 1, 1}), S_OK);
  ASSERT_EQ(WriteMirror(ticket, MirrorSettings{0, 1}), S_OK);
  const std::u16string before = test::DomXml(dom.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each field is out of its range, for example orientation 4, thickness 3, duplex source 2,
    // binding row 6, N-up direction 4, mirror 3 and option control −1. Each must return
    // E_INVALIDARG with the DOM unchanged.
    EXPECT_EQ(c.write(ticket), E_INVALIDARG);
    EXPECT_EQ(test::DomXml(dom.Get()), before);
  }
}

// --- name tables: every name of a table reads as its index, and every index is written as its
// name, in the namespace the ticket structure gives it

// A record field starts at a value no table holds, so a name read as nothing shows.
constexpr int kNoIndex = 99;

class NameTableTest : public FeatureRecordTest {
 protected:
  using Body = std::function<std::u16string(std::u16string_view name)>;

  // Each name, put into a ticket by body, reads as its index; read returns the field read.
  void ExpectIndexes(std::initializer_list<std::u16string_view> names, const Body& body,
                     const std::function<int(PrintTicketDocument&)>& read) {
    // The index counts along with the names, so the order of the list is the expected table order.
    int index = 0;
    for (std::u16string_view name : names) {
      SCOPED_TRACE(Utf16ToUtf8(body(name)));
      EXPECT_EQ(read(Open(body(name))), index++);
    }
  }

  // Each index, written into an empty ticket, gives the markup body makes of its name.
  void ExpectWritten(std::initializer_list<std::u16string_view> names, const Body& body,
                     const std::function<HRESULT(PrintTicketDocument&, int)>& write) {
    int index = 0;
    for (std::u16string_view name : names) {
      SCOPED_TRACE(Utf16ToUtf8(body(name)));
      // Each index is written into a fresh empty ticket, so any markup found can only come from
      // that one write.
      ASSERT_EQ(write(Open(u""), index++), S_OK);
      EXPECT_NE(test::DomXml(dom.Get()).find(body(name)), std::u16string::npos);
    }
  }

  // Prefixed stops right after the option's name attribute. It matches both an empty option ending
  // in "/>" and one with content, and readers' bodies close it themselves.
  static Body Prefixed(std::u16string_view feature, std::u16string_view prefix) {
    return [=](std::u16string_view name) {
      return u"<psf:Feature name=\"" + std::u16string(feature) + u"\"><psf:Option name=\"" +
             std::u16string(prefix) + std::u16string(name) + u"\"";
    };
  }
  // A string property inside the private property group.
  static Body InGroup(std::u16string_view group, std::u16string_view member) {
    // InGroup puts the member directly inside its group, so written markup matches only when the
    // writer puts the member first in that group.
    return [=](std::u16string_view name) {
      return u"<psf:Property name=\"" + std::u16string(group) + u"\">" + Property(member, name) +
             u"</psf:Property>";
    };
  }
  // Member matches the member property alone, wherever in its group the writer puts it.
  static Body Member(std::u16string_view member) {
    return [=](std::u16string_view name) { return Property(member, name); };
  }
};

using Names = std::initializer_list<std::u16string_view>;
// Switches read Off as 0 and On as 1.
constexpr Names kOffOn = {u"Off", u"On"};

TEST_F(NameTableTest, MediaSize) {
  // Orientation table order: Landscape 0, Portrait 1, ReverseLandscape 2, ReversePortrait 3.
  const Names orientations = {u"Landscape", u"Portrait", u"ReverseLandscape", u"ReversePortrait"};
  ExpectIndexes(
      orientations,
      [](std::u16string_view name) {
        return Option(u"psk:PageOrientation", u"psk:" + std::u16string(name));
      },
      [](PrintTicketDocument& ticket) {
        MediaSizeSettings media;
        media.orientation = kNoIndex;
        ReadMediaSize(ticket, &media);
        return media.orientation;
      });
  ExpectWritten(orientations, Prefixed(u"psk:PageOrientation", u"psk:"),
                [](PrintTicketDocument& ticket, int index) {
                  MediaSizeSettings media;
                  media.orientation = index;
                  return WriteMediaSize(ticket, media);
                });

  // Each entry pairs a PageMediaSizeData member with its value table and, through a pointer to
  // member, the record field it fills.
  struct Field {
    std::u16string_view name;
    std::initializer_list<std::u16string_view> values;
    int MediaSizeSettings::*field;
  } fields[] = {
      {u"kx:CustomUnitType", {u"mm", u"inch"}, &MediaSizeSettings::customUnitType},
      {u"kx:TransverseMode", kOffOn, &MediaSizeSettings::transverseMode},
      {u"kx:ThicknessType", {u"Regular", u"Thick", u"Envelope"}, &MediaSizeSettings::thicknessType},
      {u"kx:UseFixedMargin", kOffOn, &MediaSizeSettings::useFixedMargin},
  };
  for (const Field& f : fields) {
    ExpectIndexes(f.values, InGroup(u"kx:PageMediaSizeData", f.name), [&](PrintTicketDocument& t) {
      MediaSizeSettings media;
      // The preset kNoIndex makes a value that went unread show up as 99.
      media.*f.field = kNoIndex;
      ReadMediaSize(t, &media);
      return media.*f.field;
    });
    ExpectWritten(f.values, Member(f.name), [&](PrintTicketDocument& t, int index) {
      MediaSizeSettings media;
      media.*f.field = index;
      return WriteMediaSize(t, media);
    });
  }
}

TEST_F(NameTableTest, JobInfo) {
  struct Switch {
    std::u16string_view group, name;
    int JobInfoSettings::*field;
  } switches[] = {
      {u"kx:JobSettingData", u"kx:SeparateTrayMode", &JobInfoSettings::separateTrayMode},
      {u"kx:JobSecretFunctionData", u"kx:HalftoneReduction", &JobInfoSettings::halftoneReduction},
      {u"kx:JobSecretFunctionData", u"kx:DraftMode", &JobInfoSettings::draftMode},
  };
  // SeparateTrayMode sits in JobSettingData, and the other two switches sit in
  // JobSecretFunctionData.
  for (const Switch& sw : switches) {
    ExpectIndexes(kOffOn, InGroup(sw.group, sw.name), [&](PrintTicketDocument& t) {
      JobInfoSettings info;
      info.*sw.field = kNoIndex;
      ReadJobInfo(t, &info);
      return info.*sw.field;
    });
    ExpectWritten(kOffOn, Member(sw.name), [&](PrintTicketDocument& t, int index) {
      JobInfoSettings info;
      info.*sw.field = index;
      return WriteJobInfo(t, info);
    });
  }

  // Every member under the name and in the group it belongs to.
  const std::u16string groups =
      u"<psf:Property name=\"kx:JobInfoData\">" + Property(u"kx:DefaultUserName", u"Ada") +
      Property(u"kx:ComputerName", u"LAB-7") + Property(u"kx:CodePage", u"932", u"integer") +
      u"</psf:Property><psf:Property name=\"kx:JobSettingData\">" +
      Property(u"kx:SeparateTrayMode", u"On") + Property(u"kx:DivideCondition", u"Pages=10") +
      Property(u"kx:BandingPortraitFlag", u"1", u"integer") +
      Property(u"kx:BandingPortraitSize", u"2", u"integer") +
      Property(u"kx:BandingLandscapeFlag", u"3", u"integer") +
      Property(u"kx:BandingLandscapeSize", u"4", u"integer") +
      u"</psf:Property><psf:Property name=\"kx:JobSecretFunctionData\">" +
      Property(u"kx:HalftoneReduction", u"On") + Property(u"kx:DraftMode", u"On") +
      u"</psf:Property>";
  // Read and written again, the groups come out as they went in: a name either table gets
  // wrong, or a member the reader misses, shows.
  JobInfoSettings info;
  ASSERT_EQ(ReadJobInfo(Open(groups), &info), S_OK);
  ASSERT_EQ(WriteJobInfo(Open(u""), info), S_OK);
  // The written ticket must serialize exactly like the loaded groups. So the writer keeps each
  // member in this group and in this order, and a member the reader misses is absent from the
  // output.
  EXPECT_EQ(test::DomXml(dom.Get()), test::DomXml(test::LoadTicketDom(TicketXml(groups)).Get()));
}

TEST_F(NameTableTest, Duplex) {
  // Rows: the option name and the DuplexMode it stands for.
  const std::u16string_view options[] = {u"OneSided", u"TwoSidedShortEdge", u"TwoSidedShortEdge",
                                         u"TwoSidedLongEdge", u"TwoSidedLongEdge"};
  // Rows 1 and 3 are the automatic mode of each edge and rows 2 and 4 the manual one; row 0 has no
  // mode.
  const std::u16string_view modes[] = {u"", u"Automatic", u"Manual", u"Automatic", u"Manual"};
  for (int row = 0; row < 5; ++row) {
    const std::u16string mode = row == 0 ? u"" : Scored(u"psk:DuplexMode", modes[row], u"string");
    const std::u16string body = Option(u"psk:JobDuplexAllDocumentsContiguously",
                                       u"psk:" + std::u16string(options[row]), mode);
    SCOPED_TRACE(Utf16ToUtf8(body));
    DuplexSettings duplex{kNoIndex, kNoIndex, kNoIndex, 0, 0};
    ASSERT_EQ(ReadDuplex(Open(body), &duplex), S_OK);
    EXPECT_EQ(duplex.source, 0);
    EXPECT_EQ(duplex.duplex, row);
    // mode is 1 for automatic rows and 2 for manual ones; without a DuplexMode the preset stays.
    EXPECT_EQ(duplex.mode, row == 0 ? kNoIndex : row % 2 == 1 ? 1 : 2);
    // Rows above 0 are all written with mode 1, yet the expected DuplexMode is the row's own, so
    // the written mode name follows the row.
    ASSERT_EQ(WriteDuplex(Open(u""), DuplexSettings{0, row, row == 0 ? 0 : 1, 0, 0}), S_OK);
    const std::u16string written = test::DomXml(dom.Get());
    EXPECT_NE(
        written.find(Prefixed(u"psk:JobDuplexAllDocumentsContiguously", u"psk:")(options[row]) +
                     (row == 0 ? u"/>" : u">" + mode)),
        std::u16string::npos);
  }

  const Names separation = {u"DuplexPrintFirstPage", u"DuplexPrintFirstPaper"};
  const Body data = InGroup(u"kx:JobDuplexData", u"kx:TraySeparationMode");
  ExpectIndexes(separation, data, [](PrintTicketDocument& t) {
    DuplexSettings duplex{0, 0, 0, kNoIndex, 0};
    ReadDuplex(t, &duplex);
    return duplex.firstPaper;
  });
  ExpectWritten(separation, data, [](PrintTicketDocument& t, int index) {
    // With source −1 the separation mode still has to appear in JobDuplexData.
    return WriteDuplex(t, DuplexSettings{-1, 0, 0, index, 0});
  });
  const Names subModes = {u"", u"Automatic", u"Manual"};
  // Index 0 is the empty name, so for it only the group's opening is looked for in the written
  // markup.
  const Body subMode = [](std::u16string_view name) {
    return name.empty() ? std::u16string(u"<psf:Property name=\"kx:JobDuplexData\">")
                        : Property(u"kx:DuplexModeSubData", name);
  };
  ExpectIndexes(subModes, InGroup(u"kx:JobDuplexData", u"kx:DuplexModeSubData"),
                [&](PrintTicketDocument& t) {
                  DuplexSettings duplex{0, 0, 0, 0, 0};
                  ReadDuplex(t, &duplex);
                  return duplex.subMode;
                });
  ExpectWritten(subModes, subMode, [](PrintTicketDocument& t, int index) {
    return WriteDuplex(t, DuplexSettings{-1, 0, 0, 0, index});
  });
}

TEST_F(NameTableTest, InputBin) {
  struct Bin {
    std::u16string_view prefix, name;
  } bins[] = {{u"psk:", u"AutoSelect"}, {u"kx:", u"SameTray"}, {u"kx:", u"Tray1"},
              {u"kx:", u"Tray2"},       {u"kx:", u"Tray3"},    {u"kx:", u"Tray4"},
              {u"kx:", u"TrayID1"},     {u"kx:", u"TrayID2"},  {u"kx:", u"TrayID3"},
              {u"kx:", u"TrayID4"},     {u"psk:", u"Manual"},  {u"kx:", u"MPTray"}};
  // Slot 0 uses psk:PageInputBin and slot 1 uses kx:JobInput2ndBin; each row keeps its own prefix
  // in both.
  for (int slot = 0; slot < 2; ++slot) {
    const std::u16string feature = slot == 0 ? u"psk:PageInputBin" : u"kx:JobInput2ndBin";
    for (int row = 0; row < kBinRows; ++row) {
      const Body body = Prefixed(feature, bins[row].prefix);
      SCOPED_TRACE(Utf16ToUtf8(body(bins[row].name)));
      InputBinSettings read;
      read.binIndex[slot] = kNoIndex;
      // Prefixed leaves the option open, so the body is closed here with the option and feature
      // ends.
      ASSERT_EQ(ReadInputBin(Open(body(bins[row].name) + u"/></psf:Feature>"), &read), S_OK);
      EXPECT_EQ(read.binIndex[slot], static_cast<std::uint32_t>(row));
      InputBinSettings written;
      ASSERT_EQ(written.SetSlot(slot, row), S_OK);
      // SetSlot fills the bin name from the row.
      EXPECT_EQ(written.binName[slot], bins[row].name);
      ASSERT_EQ(WriteInputBin(Open(u""), &written), S_OK);
      EXPECT_NE(test::DomXml(dom.Get()).find(body(bins[row].name)), std::u16string::npos);
    }
  }
}

TEST_F(NameTableTest, Binding) {
  struct Row {
    std::u16string_view prefix, name;
  } rows[] = {{u"psk:", u"BindBottom"}, {u"psk:", u"BindLeft"}, {u"psk:", u"BindRight"},
              {u"psk:", u"BindTop"},    {u"psk:", u"Booklet"},  {u"kx:", u"BookletReverseFlip"}};
  for (int row = 0; row < 6; ++row) {
    const Body body = Prefixed(u"psk:JobBindAllDocuments", rows[row].prefix);
    SCOPED_TRACE(Utf16ToUtf8(body(rows[row].name)));
    BindingSettings read;
    read.binding = kNoIndex;
    ASSERT_EQ(ReadBinding(Open(body(rows[row].name) + u"/></psf:Feature>"), &read), S_OK);
    EXPECT_EQ(read.binding, row);
    BindingSettings written;
    written.feature = 0;
    written.binding = row;
    ASSERT_EQ(WriteBinding(Open(u""), written), S_OK);
    EXPECT_NE(test::DomXml(dom.Get()).find(body(rows[row].name)), std::u16string::npos);
  }

  struct SubFeature {
    std::u16string_view name;
    std::initializer_list<std::u16string_view> values;
    int BindingSettings::*field;
  } subFeatures[] = {
      {u"kx:BindingGutterControl", kOffOn, &BindingSettings::gutterControl},
      {u"kx:BindingUnit", {u"microns", u"inches"}, &BindingSettings::unit},
      {u"kx:BookletPrintingMethod",
       {u"AllPagesAtOnce", u"DivideIntoSets"},
       &BindingSettings::bookletMethod},
  };
  for (const SubFeature& sub : subFeatures) {
    const Body body = Prefixed(sub.name, u"kx:");
    ExpectIndexes(
        sub.values,
        [&](std::u16string_view name) {
          // Sub-features are nested in the binding feature next to a BindLeft option. The tail
          // closes the sub-option, the sub-feature and the binding feature.
          return u"<psf:Feature name=\"psk:JobBindAllDocuments\"><psf:Option "
                 u"name=\"psk:BindLeft\"/>" +
                 body(name) + u"/></psf:Feature></psf:Feature>";
        },
        [&](PrintTicketDocument& t) {
          BindingSettings binding;
          binding.*sub.field = kNoIndex;
          ReadBinding(t, &binding);
          return binding.*sub.field;
        });
    ExpectWritten(sub.values, body, [&](PrintTicketDocument& t, int index) {
      BindingSettings binding;
      binding.feature = 0;
      binding.*sub.field = index;
      return WriteBinding(t, binding);
    });
  }
  // BindingOptionControl is a property inside the binding feature, not a sub-feature.
  ExpectIndexes(
      kOffOn,
      [](std::u16string_view name) {
        return u"<psf:Feature name=\"psk:JobBindAllDocuments\">" +
               Property(u"kx:BindingOptionControl", name) + u"</psf:Feature>";
      },
      [](PrintTicketDocument& t) {
        BindingSettings binding;
        binding.optionControl = kNoIndex;
        ReadBinding(t, &binding);
        return binding.optionControl;
      });
  ExpectWritten(kOffOn, Member(u"kx:BindingOptionControl"), [](PrintTicketDocument& t, int index) {
    BindingSettings binding;
    binding.feature = 0;
    binding.optionControl = index;
    return WriteBinding(t, binding);
  });
}

TEST_F(NameTableTest, NUpPosterAndMirror) {
  const Names directions = {u"RightBottom", u"BottomRight", u"LeftBottom", u"BottomLeft"};
  ExpectIndexes(
      directions,
      [](std::u16string_view name) {
        // Direction table order: RightBottom 0, BottomRight 1, LeftBottom 2, BottomLeft 3.
        return NUp(u"4", u"psk:" + std::u16string(name), u"kx:None");
      },
      [](PrintTicketDocument& t) {
        NUpSettings nup{-1, 0, kNoIndex, 0};
        ReadNUp(t, &nup);
        return nup.direction;
      });
  ExpectWritten(directions, Prefixed(u"psk:PresentationDirection", u"psk:"),
                [](PrintTicketDocument& t, int index) {
                  // Four pages keep the N-up feature, since writing zero pages removes it.
                  return WriteNUp(t, NUpSettings{0, 4, index, 0});
                });
  const Names borders = {u"None", u"SolidLine", u"BreakLine"};
  ExpectIndexes(
      borders,
      [](std::u16string_view name) {
        return NUp(u"4", u"psk:RightBottom", u"kx:" + std::u16string(name));
      },
      [](PrintTicketDocument& t) {
        NUpSettings nup{-1, 0, 0, kNoIndex};
        ReadNUp(t, &nup);
        return nup.border;
      });
  ExpectWritten(borders, Prefixed(u"kx:BorderLine", u"kx:"), [](PrintTicketDocument& t, int index) {
    return WriteNUp(t, NUpSettings{0, 4, 0, index});
  });

  // The cut-out line is only read here; no poster writer is called.
  ExpectIndexes(
      kOffOn,
      [](std::u16string_view name) {
        return u"<psf:Feature name=\"psk:PagePoster\">" +
               Option(u"kx:PagePrintCutOutLine", u"kx:" + std::u16string(name)) + u"</psf:Feature>";
      },
      [](PrintTicketDocument& t) {
        PosterSettings poster;
        poster.cutOutLine = kNoIndex;
        ReadPoster(t, &poster);
        return poster.cutOutLine;
      });

  const Names mirrors = {u"MirrorImageWidth", u"MirrorImageHeight", u"None"};
  ExpectIndexes(
      mirrors,
      [](std::u16string_view name) {
        return Option(u"psk:PageMirrorImage", u"psk:" + std::u16string(name));
      },
      [](PrintTicketDocument& t) {
        MirrorSettings mirror{kNoIndex, 0};
        ReadMirror(t, &mirror);
        return mirror.mirror;
      });
  // Index 2 writes psk:None.
  ExpectWritten(mirrors, Prefixed(u"psk:PageMirrorImage", u"psk:"),
                [](PrintTicketDocument& t, int index) {
                  return WriteMirror(t, MirrorSettings{index, 0});
                });
  ExpectIndexes(
      kOffOn,
      [](std::u16string_view name) {
        return Option(u"kx:PageReverseImage", u"kx:" + std::u16string(name));
      },
      [](PrintTicketDocument& t) {
        MirrorSettings mirror{0, kNoIndex};
        ReadMirror(t, &mirror);
        return mirror.reverse;
      });
  ExpectWritten(kOffOn, Prefixed(u"kx:PageReverseImage", u"kx:"),
                [](PrintTicketDocument& t, int index) {
                  return WriteMirror(t, MirrorSettings{0, index});
                });
}

TEST_F(NameTableTest, Resolution) {
  // Each table dpi is given as equal X and Y, and the index follows the table order 1200, 600,
  // 300, 200, 150.
  const int dpi[] = {1200, 600, 300, 200, 150};
  for (int index = 0; index < 5; ++index) {
    const std::u16string value = Utf8ToUtf16(std::to_string(dpi[index]));
    ResolutionSettings record{0, 0, 0, kNoIndex, 0};
    ReadResolution(
        Open(Option(u"psk:PageResolution", u"kx:Res",
                    Scored(u"psk:ResolutionX", value) + Scored(u"psk:ResolutionY", value))),
        &record);
    EXPECT_EQ(record.resolutionIndex, index);
    EXPECT_EQ(record.resolutionX, dpi[index]);
    EXPECT_EQ(record.resolutionY, dpi[index]);
  }
  ExpectIndexes(
      Names{u"Normal", u"High", u"Automatic", u"Draft", u"Fax", u"Photographic", u"Text"},
      [](std::u16string_view name) {
        return Option(u"psk:PageOutputQuality", u"psk:" + std::u16string(name));
      },
      [](PrintTicketDocument& t) {
        // The seven quality names read as indexes 0 to 6, from a 600 dpi preset.
        ResolutionSettings record{600, 600, 0, 1, kNoIndex};
        ReadResolution(t, &record);
        return record.quality;
      });
  ExpectIndexes(kOffOn, InGroup(u"kx:PageResolutionData", u"kx:HQ1200Mode"),
                [](PrintTicketDocument& t) {
                  // HQ1200Mode Off and On read as 0 and 1 from the private data group.
                  ResolutionSettings record{600, 600, kNoIndex, 1, 0};
                  ReadResolution(t, &record);
                  return record.highQuality1200;
                });
}

}  // namespace
}  // namespace kx
