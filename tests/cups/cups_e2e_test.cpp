// The driver under the real CUPS: installed by scripts/install-cups into a private CUPS, a job
// submitted with lp to a queue whose device is a file, and the same chain through cupsfilter.
// Skipped with a message when CUPS is not installed.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "coloured_pages.h"
#include "package_builder.h"
#include "private_cups.h"
#include "pwg_pages.h"

namespace kx::test {
namespace {

#define KX_REQUIRE_CUPS(cups)                             \
  if ((cups).Missing()) GTEST_SKIP() << (cups).Problem(); \
  ASSERT_EQ((cups).Problem(), "")

// Eight coloured pages four to a sheet side, two-sided along the short edge: one sheet, its
// front pages 1 to 4 and its back pages 5 to 8, each left to right, then down, on A4 at 150 dpi.
void ExpectFourUpSheet(const std::vector<RasterPage>& pages, bool twoSided) {
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t side = 0; side < 2; ++side) {
    SCOPED_TRACE("sheet side " + std::to_string(side + 1));
    const cups_page_header2_t& h = pages[side].header;
    EXPECT_EQ(h.HWResolution[0], 150u);
    EXPECT_EQ(h.HWResolution[1], 150u);
    EXPECT_NEAR(h.PageSize[0], 595.0, 1.0);
    EXPECT_NEAR(h.PageSize[1], 842.0, 1.0);
    EXPECT_NEAR(h.cupsWidth, 1240.0, 1.0);
    EXPECT_NEAR(h.cupsHeight, 1754.0, 1.0);
    if (twoSided) {
      EXPECT_EQ(h.Duplex, 1u);
      EXPECT_EQ(h.Tumble, 1u);
    }
    const double quarters[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int cell = 0; cell < 4; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell + 1));
      EXPECT_EQ(SheetColourAt(pages[side], quarters[cell][0], quarters[cell][1]),
                PageColour(static_cast<int>(side) * 4 + cell));
    }
    // Between the cells: white, so the pages were scaled into cells, not drawn over each other.
    EXPECT_EQ(SheetColourAt(pages[side], 0.5, 0.25), (Rgb{255, 255, 255}));
  }
}

int JobIdOf(const std::string& lpOutput) {
  std::smatch match;
  return std::regex_search(lpOutput, match, std::regex("request id is kexley-([0-9]+)"))
             ? std::stoi(match[1])
             : -1;
}

TEST(Cups, LpPrintsFourUpTwoSidedThroughTheQueue) {
  PrivateCups cups(true);
  KX_REQUIRE_CUPS(cups);
  const std::string output = cups.Root() + "/out/kexley.pwg";
  const Captured added =
      cups.Client("lpadmin", "-p kexley -E -v file://" + output + " -P " + cups.Ppd());
  ASSERT_EQ(added.status, 0) << added.output;

  const Captured submitted = cups.Client(
      "lp", "-d kexley -o number-up=4 -o sides=two-sided-short-edge -o Resolution=150dpi '" +
                MakeColouredPages(8) + "'");
  ASSERT_EQ(submitted.status, 0) << submitted.output;
  const int job = JobIdOf(submitted.output);
  ASSERT_GT(job, 0) << submitted.output;
  ASSERT_EQ(cups.WaitForJob(job), "completed") << cups.Log();

  // An XPS document CUPS could not type would "complete" too, copied raw: the raster proves
  // that the filter ran.
  ExpectFourUpSheet(ReadRaster(output), true);
  EXPECT_NE(cups.Log().find("PAGE: total 2"), std::string::npos);
}

TEST(Cups, CupsfilterRunsTheChain) {
  PrivateCups cups(false);
  KX_REQUIRE_CUPS(cups);
  const std::string output = cups.Root() + "/out/cupsfilter.pwg";
  const Captured run = Capture("{ cupsfilter -c " + cups.FilesConf() + " -p " + cups.Ppd() +
                               " -e -m printer/kexley -o number-up=4 -o Resolution=150dpi '" +
                               MakeColouredPages(8) + "' >" + output + "; }");
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectFourUpSheet(ReadRaster(output), false);
}

// A queue of another printer that takes PWG Raster (as an IPP Everywhere printer's PPD says)
// prints XPS through kxtopwg by the conversions the installer added.
TEST(Cups, AnyPwgRasterQueueTakesXpsThroughTheConversions) {
  PrivateCups cups(false);
  KX_REQUIRE_CUPS(cups);
  std::ifstream kexley(cups.Ppd());
  const std::string ppd = cups.Root() + "/ppd/other.ppd";
  std::ofstream other(ppd);
  for (std::string line; std::getline(kexley, line);)
    other << (line.starts_with("*cupsFilter2:") ? "" : line + "\n");
  other << "*cupsFilter2: \"image/pwg-raster image/pwg-raster 0 -\"\n";
  other.close();
  const std::string output = cups.Root() + "/out/other.pwg";
  const std::string cupsfilter = "cupsfilter -c " + cups.FilesConf() + " -p " + ppd +
                                 " -e -m printer/other -o Resolution=150dpi '" +
                                 MakeColouredPages(2) + "'";
  const Captured listed = Capture(cupsfilter + " --list-filters");
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output, "kxtopwg\n");
  const Captured run = Capture("{ " + cupsfilter + " >" + output + "; }");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<RasterPage> pages = ReadRaster(output);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(SheetColourAt(pages[1], 0.5, 0.5), PageColour(1));
}

// The MIME rules: XPS and OpenXPS by their magic and extension, other ZIP files left alone. A
// conversion of the test's own from each type to a marker type shows what a file was typed as.
TEST(Cups, XpsAndOpenXpsAreTypedAndOtherZipFilesAreNot) {
  PrivateCups cups(false);
  KX_REQUIRE_CUPS(cups);
  std::ofstream(cups.Root() + "/conf/kxtest.types") << "application/x-kxtest-xps\n"
                                                       "application/x-kxtest-oxps\n";
  std::ofstream(cups.Root() + "/conf/kxtest.convs")
      << "application/vnd.ms-xpsdocument application/x-kxtest-xps 0 -\n"
         "application/oxps application/x-kxtest-oxps 0 -\n";
  const std::string docx = TemporaryPath("letter.docx");
  WriteZip(docx, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<document/>"}});
  struct Case {
    std::string file;
    const char* typedAs;  // "xps", "oxps" or nullptr: not typed, so not printable
  } cases[] = {{MakeColouredPages(1, "typed.xps"), "xps"},
               {MakeColouredPages(1, "typed"), "xps"},
               {MakeColouredPages(1, "typed.oxps"), "oxps"},
               {KX_FIXTURE_DIR "/xpsom-oxps-a4-3p.oxps", "oxps"},
               {KX_FIXTURE_DIR "/office2024-word-zip64-datadesc.xps", "xps"},
               {docx, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* kind : {"xps", "oxps"}) {
      const Captured typed =
          Capture("cupsfilter -c " + cups.FilesConf() + " -m application/x-kxtest-" + kind +
                  " --list-filters '" + c.file + "'");
      EXPECT_EQ(typed.status == 0, c.typedAs && std::string(c.typedAs) == kind)
          << kind << ": " << typed.output;
    }
  }
}

// The PPD is one CUPS accepts, with the filter it names where the installer put it.
TEST(Cups, ThePpdPassesCupstestppd) {
  PrivateCups cups(false);
  KX_REQUIRE_CUPS(cups);
  const Captured tested =
      Capture("CUPS_SERVERBIN=" + cups.Root() + "/bin cupstestppd " + cups.Ppd());
  EXPECT_EQ(tested.status, 0) << tested.output;
}

}  // namespace
}  // namespace kx::test
