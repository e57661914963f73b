// The IPP/CUPS option table: each name and value to the ticket the print ticket service makes
// of its delta, and the values refused.
#include "ipp_options.h"

#include <gtest/gtest.h>

#include "options_ticket.h"
#include "ticket_fixture.h"
#include "ticket_tools.h"

namespace kx::pipeline {
namespace {

constexpr char kPrinter[] = "Kexley Inkjet";

// The validated ticket the options make, as a sequence without a ticket of its own gets it.
std::string TicketFor(const std::string& options) {
  // Both steps report failure as a non-empty string; a failure is recorded with the options
  // quoted, but the merge still runs on whatever delta came back.
  IppOptionPairs pairs;
  EXPECT_EQ(SplitIppOptions(options, pairs), "") << options;
  const IppDelta delta = IppOptionsToDelta(pairs);
  EXPECT_EQ(delta.error, "") << options;
  // Merges the delta over the empty print ticket, so features the options leave alone keep what
  // the merge gives them, which the empty-options check below relies on.
  return MergeTickets(EmptyPrintTicket(), delta.ticket, kPrinter);
}

TEST(IppOptions, EachNameAndValueSetsItsFeature) {
  // XPath prefixes of the N-up and binding features; sub-features and values are reached by
  // appending to them.
  const std::string nup = "//psf:Feature[@name='psk:JobNUpAllDocumentsContiguously']";
  const std::string bind = "//psf:Feature[@name='psk:JobBindAllDocuments']";
  // A case whose path starts with '/' is a full XPath read as text; any other path is a feature
  // name, and the name of its chosen option is compared.
  struct Case {
    // Pairs as given to -O. Several in one string are split on whitespace, and a repeated name
    // keeps its last value, so "number-up=2 number-up=16" yields 16.
    const char* options;
    std::string xpath;  // into the validated ticket
    // Lengths come out in microns: "media=100x150.5mm" gives a height of 150.5 × 1000 = 150500,
    // and "kx-gutter=top:10mm" a gutter of 10000.
    const char* expected;
  } cases[] = {
      {"media=a4", "psk:PageMediaSize", "psk:ISOA4"},
      {"media=iso_a5_148x210mm", "psk:PageMediaSize", "psk:ISOA5"},
      {"media=a3", "psk:PageMediaSize", "psk:ISOA3"},
      {"media=a6", "psk:PageMediaSize", "psk:ISOA6"},
      {"media=b5", "psk:PageMediaSize", "psk:ISOB5Envelope"},
      {"media=jis_b5_182x257mm", "psk:PageMediaSize", "psk:JISB5"},
      {"media=na_letter_8.5x11in", "psk:PageMediaSize", "psk:NorthAmericaLetter"},
      {"media=letter", "psk:PageMediaSize", "psk:NorthAmericaLetter"},
      {"media=legal", "psk:PageMediaSize", "psk:NorthAmericaLegal"},
      {"media=executive", "psk:PageMediaSize", "psk:NorthAmericaExecutive"},
      {"media=tabloid", "psk:PageMediaSize", "psk:NorthAmericaTabloid"},
      {"media=env10", "psk:PageMediaSize", "psk:NorthAmericaNumber10Envelope"},
      {"media=iso_dl_110x220mm", "psk:PageMediaSize", "psk:ISODLEnvelope"},
      {"media=c5", "psk:PageMediaSize", "psk:ISOC5Envelope"},
      {"media=monarch", "psk:PageMediaSize", "psk:NorthAmericaMonarchEnvelope"},
      {"media=100x150.5mm", "psk:PageMediaSize", "psk:CustomMediaSize"},
      {"media=100x150.5mm",
       "//psf:ParameterInit[@name='psk:PageMediaSizeMediaSizeHeight']/psf:Value", "150500"},
      {"orientation-requested=3", "psk:PageOrientation", "psk:Portrait"},
      {"orientation-requested=4", "psk:PageOrientation", "psk:Landscape"},
      {"orientation-requested=5", "psk:PageOrientation", "psk:ReverseLandscape"},
      {"orientation-requested=6", "psk:PageOrientation", "psk:ReversePortrait"},
      {"sides=one-sided", "psk:JobDuplexAllDocumentsContiguously", "psk:OneSided"},
      {"sides=two-sided-long-edge", "psk:JobDuplexAllDocumentsContiguously",
       "psk:TwoSidedLongEdge"},
      {"sides=two-sided-short-edge", "psk:JobDuplexAllDocumentsContiguously",
       "psk:TwoSidedShortEdge"},
      {"number-up=25", nup + "/psf:Option/psf:ScoredProperty/psf:Value", "25"},
      {"number-up=2 number-up=16", nup + "/psf:Option/psf:ScoredProperty/psf:Value", "16"},
      {"number-up-layout=lrtb",
       nup + "/psf:Feature[@name='psk:PresentationDirection']/psf:Option/@name", "psk:RightBottom"},
      {"number-up-layout=rltb",
       nup + "/psf:Feature[@name='psk:PresentationDirection']/psf:Option/@name", "psk:LeftBottom"},
      {"number-up-layout=tblr",
       nup + "/psf:Feature[@name='psk:PresentationDirection']/psf:Option/@name", "psk:BottomRight"},
      {"number-up=4 number-up-layout=tbrl",
       nup + "/psf:Feature[@name='psk:PresentationDirection']/psf:Option/@name", "psk:BottomLeft"},
      {"page-border=single", nup + "/psf:Feature[@name='kx:BorderLine']/psf:Option/@name",
       "kx:SolidLine"},
      {"page-border=kx-dashed", nup + "/psf:Feature[@name='kx:BorderLine']/psf:Option/@name",
       "kx:BreakLine"},
      {"print-scaling=fit", "psk:PageScaling", "kx:FitToPaper"},
      {"print-scaling=none", "psk:PageScaling", "psk:None"},
      {"fit-to-page=true", "psk:PageScaling", "kx:FitToPaper"},
      {"scaling=50", "psk:PageScaling", "psk:CustomSquare"},
      {"scaling=50", "//psf:ParameterInit[@name='psk:PageScalingScale']/psf:Value", "50"},
      {"mirror=true", "psk:PageMirrorImage", "psk:MirrorImageWidth"},
      {"mirror=false", "psk:PageMirrorImage", "psk:None"},
      {"booklet=on", "psk:JobBindAllDocuments", "psk:Booklet"},
      {"booklet", "psk:JobBindAllDocuments", "psk:Booklet"},
      {"booklet=off", "psk:JobBindAllDocuments", "psk:BindLeft"},
      {"booklet=on", nup + "/psf:Option/psf:ScoredProperty/psf:Value", "2"},
      {"booklet=on number-up=4", nup + "/psf:Option/psf:ScoredProperty/psf:Value", "4"},
      {"kx-gutter=top:10mm", "psk:JobBindAllDocuments", "psk:BindTop"},
      {"kx-gutter=top:10mm",
       bind + "/psf:Feature[@name='kx:BindingGutterControl']/psf:Option/@name", "kx:On"},
      {"kx-gutter=top:10mm", "//psf:ParameterInit[@name='psk:JobBindAllDocumentsGutter']/psf:Value",
       "10000"},
      {"booklet=on kx-gutter=left:5mm", "psk:JobBindAllDocuments", "psk:Booklet"},
      {"kx-poster=9", "//psf:Feature[@name='psk:PagePoster']/psf:Option/psf:ScoredProperty", "9"},
      {"print-quality=3", "psk:PageOutputQuality", "psk:Draft"},
      {"print-quality=5", "psk:PageOutputQuality", "psk:High"},
      {"printer-resolution=1200dpi", "psk:PageResolution", "kx:Resolution1200x1200"},
      {"printer-resolution=300x300dpi", "psk:PageResolution", "kx:Resolution300x300"},
  };
  // Each case builds its own ticket. The booklet cases show it implies 2 pages per sheet unless
  // number-up is also given (4 stays 4), and that a gutter side leaves the booklet binding in
  // place.
  for (const Case& c : cases) {
    const std::string ticket = TicketFor(c.options);
    const std::string found = c.xpath.starts_with("/") ? test::XPathText(ticket, c.xpath)
                                                       : test::OptionOf(ticket, c.xpath);
    EXPECT_EQ(found, c.expected) << c.options;
  }
  // Nothing named, nothing changed: the delta is empty and the defaults stay.
  EXPECT_EQ(test::OptionOf(TicketFor(""), "psk:PageMediaSize"), "psk:ISOA4");
}

TEST(IppOptions, BadNamesAndValuesAreRefusedWithWhatIsAccepted) {
  struct Case {
    const char* options;
    // Only the start of each message is given. The media cases show a zero side, a missing unit,
    // three decimals in millimetres and an eleven-digit width are all refused.
    const char* error;
  } cases[] = {
      {"number-up=3", "option number-up: bad value '3' (accepted: 1 2 4 9 16 25)"},
      {"number-up-layout=btlr", "option number-up-layout: bad value 'btlr' (accepted: lrtb rltb"},
      {"page-border=double", "option page-border: bad value 'double'"},
      {"sides=duplex", "option sides: bad value 'duplex'"},
      {"orientation-requested=7", "option orientation-requested: bad value '7'"},
      {"media=a9", "option media: bad value 'a9'"},
      {"media=0x100mm", "option media: bad value '0x100mm'"},
      {"media=100x", "option media: bad value '100x'"},
      {"media=1.234x100mm", "option media: bad value '1.234x100mm'"},
      {"media=99999999999x1mm", "option media: bad value '99999999999x1mm'"},
      {"scaling=0", "option scaling: bad value '0' (accepted: 1 to 400 (percent))"},
      {"scaling=12x", "option scaling: bad value '12x'"},
      {"kx-gutter=left:31mm", "option kx-gutter: bad value 'left:31mm'"},
      {"kx-gutter=middle:3mm", "option kx-gutter: bad value 'middle:3mm'"},
      {"kx-poster=2", "option kx-poster: bad value '2'"},
      {"print-quality=6", "option print-quality: bad value '6'"},
      {"printer-resolution=720dpi", "option printer-resolution: bad value '720dpi'"},
      {"mirror=maybe", "option mirror: bad value 'maybe' (accepted: true false)"},
      {"copies=2", "unknown option 'copies' (accepted: booklet, fit-to-page, kx-gutter,"},
      {"a4 media=a4", "unknown option 'a4'"},
  };
  for (const Case& c : cases) {
    IppOptionPairs pairs;
    // Every string here splits cleanly; a bare word such as "a4" becomes a pair with value "true"
    // and is refused later as an unknown name.
    ASSERT_EQ(SplitIppOptions(c.options, pairs), "");
    const IppDelta delta = IppOptionsToDelta(pairs);
    // find(...) == 0 demands that the expected text begin the error, so long accepted-value lists
    // need not be spelled out in full.
    EXPECT_EQ(delta.error.find(c.error), 0u) << c.options << ": " << delta.error;
    // A refused option yields no ticket at all, not a partial one.
    EXPECT_EQ(delta.ticket, "");
  }
  IppOptionPairs pairs;
  // Splitting fails by itself for a pair with nothing before '='; the message quotes the whole
  // word.
  EXPECT_EQ(SplitIppOptions("=4", pairs), "'=4': no option name before '='");
}

TEST(IppOptions, ValuesOutsideTheDevicesRangeAreRefusedNotBent) {
  // Conversion accepts any well-formed size; CheckOptionsTicket then tests the resulting ticket
  // against the printer's limits and returns a message naming the limit and the value, or empty
  // when all fit.
  const auto check = [](const std::string& options) {
    IppOptionPairs pairs;
    SplitIppOptions(options, pairs);
    return CheckOptionsTicket(EmptyPrintTicket(), IppOptionsToDelta(pairs).ticket, kPrinter);
  };
  // 400 mm wide is 400000 microns, above the 297000 maximum.
  EXPECT_EQ(check("media=400x200mm"),
            "psk:PageMediaSizeMediaSizeWidth must be 89000 to 297000 microns, not 400000");
  EXPECT_EQ(check("media=100x100mm"),
            "psk:PageMediaSizeMediaSizeHeight must be 127000 to 1117600 microns, not 100000");
  // Values exactly at each limit pass: a width of 89 mm is the minimum 89000, a height of 1117.6
  // mm the maximum 1117600, scaling 400 the top percent and a 30 mm gutter the widest accepted.
  EXPECT_EQ(check("media=89x1117.6mm scaling=400 kx-gutter=right:30mm"), "");
}

TEST(IppOptions, SplittingTakesPairsAsLpDoes) {
  IppOptionPairs pairs;
  // Pairs are parted by any run of spaces or tabs, with outer blanks ignored, and a bare name gets
  // "true". Each call appends to the same vector, so results accumulate across calls.
  ASSERT_EQ(SplitIppOptions("  number-up=4\tsides=one-sided  booklet ", pairs), "");
  ASSERT_EQ(SplitIppOptions("media=a5", pairs), "");
  EXPECT_EQ(pairs,
            (IppOptionPairs{
                {"number-up", "4"}, {"sides", "one-sided"}, {"booklet", "true"}, {"media", "a5"}}));
}

TEST(IppOptions, TheTableIsSortedAndListed) {
  // Names must rise strictly, so a duplicate fails as well as a misplaced one. Each entry's values
  // and default must appear in the listing as "VALUES (default D)".
  const auto table = IppOptionTable();
  const std::string listing = IppOptionListing();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    EXPECT_NE(listing.find(std::string(table[i].values) + " (default " +
                           std::string(table[i].defaultValue) + ")"),
              std::string::npos)
        << table[i].name;
  }
}

}  // namespace
}  // namespace kx::pipeline
