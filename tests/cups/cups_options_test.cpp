// What kxtopwg makes of the options cupsd hands it and of the queue's PPD: one table of cases,
// and the driver's own PPD read back against the option table.
#include "cups_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ppd_choices.h"

namespace kx::kxtopwg {
namespace {

using Pairs = pipeline::IppOptionPairs;

TEST(CupsOptions, MapsIppNamesAndPpdChoicesAndIgnoresTheRest) {
  struct Case {
    const char* options;
    Pairs defaults;
    Pairs pairs;
    std::vector<std::string> ignored = {};
    std::string error = {};  // a part of the error line; empty: none
    std::string pageRanges = {};
  } cases[] = {
      // What cupsd passed for "lp -o number-up=4 -o sides=two-sided-short-edge": its own
      // options are ignored, the PPD choices it derived come before the IPP names.
      {"number-up=4 sides=two-sided-short-edge job-uuid=urn:uuid:1 Duplex=DuplexTumble "
       "time-at-creation=1700000000",
       {},
       {{"sides", "two-sided-short-edge"}, {"number-up", "4"}, {"sides", "two-sided-short-edge"}},
       {"job-uuid=urn:uuid:1", "time-at-creation=1700000000"}},
      // The queue's defaults first, so anything the job says wins.
      {"media=letter",
       {{"PageSize", "A4"}, {"Resolution", "600dpi"}, {"ColorModel", "RGB"}},
       {{"media", "iso_a4_210x297mm"}, {"printer-resolution", "600dpi"}, {"media", "letter"}}},
      {"PageSize=Env10 cupsPrintQuality=Draft Resolution=150dpi",
       {},
       // cupsd's options come sorted by name, whatever order they were given in.
       {{"print-quality", "3"},
        {"media", "na_number-10_4.125x9.5in"},
        {"printer-resolution", "150dpi"}}},
      // Another PPD's colour choices (a PWG Raster queue converting XPS through kxtopwg).
      {"ColorModel=Gray", {{"ColorModel", "FastGray"}}, {}},
      // A PPD size the table has no name for goes by its size.
      {"PageSize=4x6", {}, {{"media", "101.60x152.40mm"}}},
      // lp's boolean spellings.
      {"booklet nomirror", {}, {{"booklet", "true"}, {"mirror", "false"}}},
      {"page-border=single finishings=3", {}, {{"page-border", "single"}}, {"finishings=3"}},
      {"page-ranges=1-3,5 number-up=2", {}, {{"number-up", "2"}}, {}, "", "1-3,5"},
      {"page-ranges=3-1", {}, {}, {}, "option page-ranges: '3-1'"},
      {"number-up=3", {}, {}, {}, "option number-up: bad value '3'"},
      {"kx-watermark-colour=red", {}, {}, {}, "unknown option 'kx-watermark-colour'"},
      {"Duplex=Sideways", {}, {}, {}, "PPD option Duplex: unknown choice 'Sideways'"},
      {"", {{"cupsPrintQuality", "Best"}}, {}, {}, "PPD option cupsPrintQuality"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const FilterOptions result = CupsOptionsToIpp(c.options, c.defaults);
    if (!c.error.empty()) {
      EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
      continue;
    }
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.pairs, c.pairs);
    EXPECT_EQ(result.ignored, c.ignored);
    EXPECT_EQ(result.pageRanges, c.pageRanges);
  }
}

// Every choice the driver's PPD offers maps to a value the option table takes, and its defaults
// are the driver's.
TEST(CupsOptions, TheDriversPpdMapsThroughTheTable) {
  const PpdDefaults defaults = ReadPpdDefaults(KX_SOURCE_DRIVER_DIR "/cups/kexley.ppd");
  ASSERT_EQ(defaults.error, "");
  EXPECT_EQ(defaults.choices, (Pairs{{"PageSize", "A4"},
                                     {"PageRegion", "A4"},
                                     {"Duplex", "None"},
                                     {"Resolution", "600dpi"},
                                     {"cupsPrintQuality", "Normal"},
                                     {"ColorModel", "RGB"}}));
  std::ifstream ppd(KX_SOURCE_DRIVER_DIR "/cups/kexley.ppd");
  int choices = 0;
  for (std::string line; std::getline(ppd, line);) {
    for (const char* keyword : {"PageSize", "Duplex", "Resolution", "cupsPrintQuality"}) {
      const std::string start = "*" + std::string(keyword) + " ";
      if (!line.starts_with(start)) continue;
      const std::string choice = line.substr(start.size(), line.find('/') - start.size());
      SCOPED_TRACE(line);
      const PpdMapping mapped = MapPpdChoice(keyword, choice);
      ASSERT_TRUE(mapped.option) << mapped.error;
      EXPECT_EQ(pipeline::IppOptionsToDelta({*mapped.option}).error, "");
      ++choices;
    }
  }
  EXPECT_GT(choices, 20);
}

TEST(CupsOptions, APpdThatIsNotOneIsRefused) {
  EXPECT_NE(ReadPpdDefaults("/nonexistent/kexley.ppd").error, "");
  const std::string path = ::testing::TempDir() + "/long-line.ppd";
  std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n*DefaultPageSize: " << std::string(10000, 'A');
  EXPECT_NE(ReadPpdDefaults(path).error.find("too long"), std::string::npos);
}

}  // namespace
}  // namespace kx::kxtopwg
