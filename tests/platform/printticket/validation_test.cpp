// Validation against the capabilities: what the device cannot do is replaced, dropped or
// brought into range and reported as S_PT_CONFLICT_RESOLVED; completing a ticket is not.
#include <gtest/gtest.h>

#include "ticket_fixture.h"

namespace kx::test {
namespace {

// Adds no members; the tests use PrintTicketTest's fixture under a suite name of their own.
class ValidationTest : public PrintTicketTest {};

// Joins the raw text into an integer ParameterInit without checking it, so cases can pass values
// that are no valid integer, such as x2 or -3.
std::string IntegerInit(const std::string& name, const std::string& value) {
  return "<psf:ParameterInit name='" + name + "'><psf:Value xsi:type='xsd:integer'>" + value +
         "</psf:Value></psf:ParameterInit>";
}

// Builds an N-up feature whose single option carries only the PagesPerSheet scored property, with
// the count given as text.
std::string NUp(const std::string& pages) {
  return "<psf:Feature name='psk:JobNUpAllDocumentsContiguously'><psf:Option>"
         "<psf:ScoredProperty name='psk:PagesPerSheet'><psf:Value xsi:type='xsd:integer'>" +
         pages + "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
}

TEST_F(ValidationTest, ReplacesDropsAndCorrectsWhatTheDeviceCannotDo) {
  // One merge per case: what labels failures, delta is merged onto the default ticket, hr is the
  // expected result, and expected is the text the xpath yields on the merged XML.
  struct Case {
    const char* what;
    std::string delta;
    HRESULT hr;
    std::string xpath;  // evaluated as a string on the result
    std::string expected;
  };
  const std::string orientation = "//psf:Feature[@name='psk:PageOrientation']/psf:Option/@name";
  const std::string nupPages =
      "//psf:Feature[@name='psk:JobNUpAllDocumentsContiguously']/psf:Option/psf:ScoredProperty";
  // Out-of-range copies go to the nearest bound, so 5000 becomes 999 and -3 becomes 1. A
  // non-number or a choice the device lacks takes the default, so 3 pages per sheet becomes 1
  // while 9 is kept with S_PT_NO_CONFLICT. What has no definition, or a poster with no size
  // default, is removed whole. Two options in a single-choice feature keep the first and still
  // count as a conflict.
  const Case cases[] = {
      {"unknown option takes the default",
       "<psf:Feature name='psk:PageOrientation'><psf:Option name='psk:Diagonal'/></psf:Feature>",
       S_PT_CONFLICT_RESOLVED, orientation, "psk:Portrait"},
      {"unknown feature is dropped",
       "<psf:Feature name='psk:PageStaple'><psf:Option name='psk:StapleTopLeft'/></psf:Feature>",
       S_PT_CONFLICT_RESOLVED, "count(//psf:Feature[@name='psk:PageStaple'])", "0"},
      {"unknown namespace is dropped",
       "<psf:Feature name='xsd:PageThing'><psf:Option name='psk:On'/></psf:Feature>",
       S_PT_CONFLICT_RESOLVED, "count(//psf:Feature[@name='xsd:PageThing'])", "0"},
      {"copies above the maximum", IntegerInit("psk:JobCopiesAllDocuments", "5000"),
       S_PT_CONFLICT_RESOLVED, "//psf:ParameterInit[@name='psk:JobCopiesAllDocuments']", "999"},
      {"copies below the minimum", IntegerInit("psk:JobCopiesAllDocuments", "-3"),
       S_PT_CONFLICT_RESOLVED, "//psf:ParameterInit[@name='psk:JobCopiesAllDocuments']", "1"},
      {"copies that are no number take the default", IntegerInit("psk:JobCopiesAllDocuments", "x2"),
       S_PT_CONFLICT_RESOLVED, "//psf:ParameterInit[@name='psk:JobCopiesAllDocuments']", "1"},
      {"parameter without definition is dropped", IntegerInit("psk:PageSomething", "1"),
       S_PT_CONFLICT_RESOLVED, "count(//psf:ParameterInit[@name='psk:PageSomething'])", "0"},
      {"pages per sheet the device offers", NUp("9"), S_PT_NO_CONFLICT, nupPages, "9"},
      {"pages per sheet it does not offer", NUp("3"), S_PT_CONFLICT_RESOLVED, nupPages, "1"},
      {"a poster size without a default drops the poster",
       "<psf:Feature name='psk:PagePoster'><psf:Option><psf:ScoredProperty "
       "name='psk:SheetsPerPage'><psf:Value xsi:type='xsd:integer'>2</psf:Value>"
       "</psf:ScoredProperty></psf:Option></psf:Feature>",
       S_PT_CONFLICT_RESOLVED, "count(//psf:Feature[@name='psk:PagePoster'])", "0"},
      {"a single-choice feature keeps its first option",
       "<psf:Feature name='psk:PageOrientation'><psf:Option name='psk:Landscape'/>"
       "<psf:Option name='psk:Portrait'/></psf:Feature>",
       S_PT_CONFLICT_RESOLVED, orientation, "psk:Landscape"},
      {"manual duplex is kept",
       "<psf:Feature name='psk:JobDuplexAllDocumentsContiguously'>"
       "<psf:Option name='psk:TwoSidedLongEdge'><psf:ScoredProperty name='psk:DuplexMode'>"
       "<psf:Value xsi:type='xsd:string'>Manual</psf:Value></psf:ScoredProperty></psf:Option>"
       "</psf:Feature>",
       S_PT_NO_CONFLICT, "//psf:ScoredProperty[@name='psk:DuplexMode']", "Manual"},
      {"private media name the device does not list",
       "<psf:Feature name='psk:PageMediaSize'><psf:Option name='kx:Banner'/></psf:Feature>",
       S_PT_CONFLICT_RESOLVED, "//psf:Feature[@name='psk:PageMediaSize']/psf:Option/@name",
       "psk:ISOA4"},
  };
  for (const Case& c : cases) {
    // Tags every failure in this iteration with the case text, because all cases share the two
    // checks below.
    SCOPED_TRACE(c.what);
    const Outcome outcome = MergeOntoDefault(Ticket(c.delta));
    // On a wrong result the merged XML is printed, so the failing ticket can be read from the log.
    EXPECT_EQ(outcome.hr, c.hr) << outcome.xml;
    EXPECT_EQ(XPathText(outcome.xml, c.xpath), c.expected);
  }
}

// A named paper is the device's size: a width or height of no size, of no number or of
// millions of units gives way to it.
TEST_F(ValidationTest, MediaSizesAreTheDevicesOwn) {
  const std::string width = "//psf:ScoredProperty[@name='psk:MediaSizeWidth']/psf:Value";
  const std::string height = "//psf:ScoredProperty[@name='psk:MediaSizeHeight']/psf:Value";
  // Each of the seven values is tried on width and on height, which makes fourteen merges.
  // Whichever side is spoiled, both sides come back as the device's ISOA4 pair, 210000 by 297000,
  // and the result is reported as a resolved conflict.
  for (const char* value : {"0", "-1", "NaN", "INF", "2147483647", "1e9", ""}) {
    SCOPED_TRACE(value);
    for (const std::string& scored :
         {std::string("MediaSizeWidth"), std::string("MediaSizeHeight")}) {
      const Outcome outcome = MergeOntoDefault(
          Ticket("<psf:Feature name='psk:PageMediaSize'><psf:Option name='psk:ISOA4'>"
                 "<psf:ScoredProperty name='psk:" +
                 scored + "'><psf:Value xsi:type='xsd:integer'>" + value +
                 "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"));
      EXPECT_EQ(outcome.hr, S_PT_CONFLICT_RESOLVED) << outcome.xml;
      EXPECT_EQ(XPathText(outcome.xml, width), "210000");
      EXPECT_EQ(XPathText(outcome.xml, height), "297000");
    }
  }
}

TEST_F(ValidationTest, CustomSizeParametersAreKeptWithinTheirDefinitions) {
  const std::string custom =
      "<psf:Feature name='psk:PageMediaSize'><psf:Option "
      "name='psk:CustomMediaSize'/></psf:Feature>";
  // Without ParameterInits the references get the defaults; out of range values are clamped.
  const Outcome defaults = MergeOntoDefault(Ticket(custom));
  // Filling in the missing ParameterInit and ParameterRef from the definitions counts as
  // completion, so the result is S_PT_NO_CONFLICT with the width at its default of 210000.
  EXPECT_EQ(defaults.hr, S_PT_NO_CONFLICT);
  EXPECT_EQ(XPathText(defaults.xml, "//psf:ParameterInit[@name='psk:PageMediaSizeMediaSizeWidth']"),
            "210000");
  // Exactly one MediaSizeWidth scored property refers to the width parameter, so the reference is
  // added once and never duplicated.
  EXPECT_EQ(XPathCount(defaults.xml,
                       "//psf:ScoredProperty[@name='psk:MediaSizeWidth']"
                       "/psf:ParameterRef[@name='psk:PageMediaSizeMediaSizeWidth']"),
            1);

  // A width of 10 is below the definition's minimum and is raised to 89000. A height of 200000 is
  // in range and stays. That single clamp is enough to make the result S_PT_CONFLICT_RESOLVED.
  const Outcome clamped =
      MergeOntoDefault(Ticket(custom + IntegerInit("psk:PageMediaSizeMediaSizeWidth", "10") +
                              IntegerInit("psk:PageMediaSizeMediaSizeHeight", "200000")));
  EXPECT_EQ(clamped.hr, S_PT_CONFLICT_RESOLVED);
  EXPECT_EQ(XPathText(clamped.xml, "//psf:ParameterInit[@name='psk:PageMediaSizeMediaSizeWidth']"),
            "89000");
  EXPECT_EQ(XPathText(clamped.xml, "//psf:ParameterInit[@name='psk:PageMediaSizeMediaSizeHeight']"),
            "200000");
}

TEST_F(ValidationTest, AddsMissingFeaturesButNotAlternativesOfPresentOnes) {
  // Merges a ticket that holds only document-scope duplex, with no second ticket. The other
  // features are filled from the device defaults without a conflict.
  const Outcome outcome =
      Merge(Ticket("<psf:Feature name='psk:DocumentDuplex'><psf:Option name='psk:OneSided'/>"
                   "</psf:Feature>"),
            std::nullopt);
  EXPECT_EQ(outcome.hr, S_PT_NO_CONFLICT);
  EXPECT_EQ(OptionOf(outcome.xml, "psk:PageMediaSize"), "psk:ISOA4");
  EXPECT_EQ(OptionOf(outcome.xml, "psk:PageResolution"), "kx:Resolution600x600");
  EXPECT_EQ(XPathText(outcome.xml, "//psf:ParameterInit[@name='psk:JobCopiesAllDocuments']"), "1");
  // The ticket already chooses duplex at document scope, so the job-scope duplex feature is
  // expected to read none rather than be added beside it.
  EXPECT_EQ(OptionOf(outcome.xml, "psk:JobDuplexAllDocumentsContiguously"), "none");
}

}  // namespace
}  // namespace kx::test
