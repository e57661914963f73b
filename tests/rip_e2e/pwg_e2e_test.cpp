// kxprint to PWG Raster through the whole chain and the maker's libraries, read back as a
// printer would with libcups' raster reader: page count, page size, colour space, and what is
// drawn where.
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "font_obfuscation.h"
#include "package_builder.h"
#include "pwg_pages.h"
#include "shell_command.h"

namespace kx::test {
namespace {

Command Kxprint(const std::string& arguments) { return Run(Quote(KXPRINT) + " " + arguments); }

// An A4 document of the test's own: page 1 a red square one inch from the top left corner, one
// inch wide; page 2 a blue band from 500 to 600 units down (3125 to 3750 pixels at 600 dpi).
std::string MakeDocument() {
  XpsSpec spec;
  spec.withFont = false;
  spec.withTickets = false;
  std::vector<ZipItem> items = MakeXpsItems(spec);
  const std::string start =
      "<FixedPage Width=\"793.7\" Height=\"1122.5\" "
      "xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xml:lang=\"en-US\">";
  FindItem(items, "Documents/1/Pages/1.fpage")->content =
      start + "<Path Data=\"M 96,96 L 192,96 L 192,192 L 96,192 Z\" Fill=\"#FF0000\"/></FixedPage>";
  FindItem(items, "Documents/1/Pages/2.fpage")->content =
      start +
      "<Path Data=\"M 0,500 L 793.7,500 L 793.7,600 L 0,600 Z\" Fill=\"#0000FF\"/>"
      "</FixedPage>";
  std::string document = FindItem(items, "Documents/1/FixedDocument.fdoc")->content;
  for (std::size_t at = document.find("Width=\"816\" Height=\"1056\""); at != std::string::npos;
       at = document.find("Width=\"816\" Height=\"1056\""))
    document.replace(at, 25, "Width=\"793.7\" Height=\"1122.5\"");
  FindItem(items, "Documents/1/FixedDocument.fdoc")->content = document;
  const std::string path = TemporaryPath("made.xps");
  WriteZip(path, items);
  return path;
}

// A4 at the default 600 dpi.
void ExpectA4(const RasterPage& page) {
  EXPECT_EQ(page.header.HWResolution[0], 600u);
  EXPECT_EQ(page.header.HWResolution[1], 600u);
  EXPECT_NEAR(page.header.PageSize[0], 595.0, 1.0);
  EXPECT_NEAR(page.header.PageSize[1], 842.0, 1.0);
  EXPECT_NEAR(page.header.cupsWidth, 4961.0, 1.0);
  EXPECT_NEAR(page.header.cupsHeight, 7016.0, 1.0);
}

TEST(PwgRaster, ADocumentOfOurOwnLandsWhereItIsDrawn) {
  const std::string output = TemporaryPath("made.pwg");
  const Command command = Kxprint(Quote(MakeDocument()) + " -o " + Quote(output));
  ASSERT_EQ(command.status, 0) << command.errors;

  const std::vector<RasterPage> pages = ReadRaster(output);
  ASSERT_EQ(pages.size(), 2u);
  for (const RasterPage& page : pages) {
    ExpectA4(page);
    EXPECT_EQ(page.header.cupsColorSpace, CUPS_CSPACE_SRGB);
    EXPECT_EQ(page.header.cupsNumColors, 3u);
  }
  // 96 page units are an inch: the square spans 600 to 1200 device pixels both ways.
  EXPECT_EQ(pages[0].At(900, 900), (std::vector<int>{255, 0, 0}));
  EXPECT_TRUE(pages[0].IsWhite(pages[0].At(1300, 900)));
  EXPECT_TRUE(pages[0].IsWhite(pages[0].At(900, 1300)));
  EXPECT_NEAR(pages[0].Inked(), 600.0 * 600 / (4961.0 * 7016), 0.002);
  EXPECT_EQ(pages[1].At(2480, 3437), (std::vector<int>{0, 0, 255}));
  EXPECT_TRUE(pages[1].IsWhite(pages[1].At(2480, 2500)));
}

// Real documents with vector content: every page comes out, at the ticket's paper size and
// 600 dpi, with something on it. The remote dictionary's brushes reach the converter through
// the rip filter's dictionary feed.
TEST(PwgRaster, FixturesComePageForPageAndNotBlank) {
  const std::pair<const char*, std::size_t> fixtures[] = {
      {"mxdc-oxps-remote-dict-1p.oxps", 1},
      {"office-powerpoint-gradients-opacitymask-3p.xps", 3},
  };
  for (const auto& [name, count] : fixtures) {
    SCOPED_TRACE(name);
    const std::string input = std::string(KX_FIXTURE_DIR) + "/" + name;
    if (access(input.c_str(), R_OK) != 0) GTEST_SKIP() << "no fixture " << input;
    const std::string output = TemporaryPath("fixture.pwg");
    const Command command = Kxprint(Quote(input) + " -o " + Quote(output));
    ASSERT_EQ(command.status, 0) << command.errors;
    const std::vector<RasterPage> pages = ReadRaster(output);
    ASSERT_EQ(pages.size(), count);
    for (const RasterPage& page : pages) {
      EXPECT_EQ(page.header.HWResolution[0], 600u);
      EXPECT_NEAR(page.header.cupsWidth, page.header.PageSize[0] * 600.0 / 72,
                  10.0);  // whole points
      EXPECT_NEAR(page.header.cupsHeight, page.header.PageSize[1] * 600.0 / 72, 10.0);
      EXPECT_GT(page.Inked(), 0.001);
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A copy of the driver directory whose settings ask for other colour planes.
std::string DriverWithPlanes(int planes) {
  const std::string directory = TemporaryPath("");
  std::string config = ReadFile(KX_DRIVER_DIR "/pipeline_config.xml");
  const std::size_t at = config.find("moduleDirectory=\"") + 17;
  config.replace(at, config.find('"', at) - at, KX_MODULE_DIR);
  std::ofstream(directory + "pipeline_config.xml") << config;
  for (const char* file : {"print_capabilities.xml", "default_ticket.xml"})
    std::ofstream(directory + file) << ReadFile(std::string(KX_DRIVER_DIR "/") + file);
  std::string settings = ReadFile(KX_DRIVER_DIR "/driver_settings");
  const std::size_t planesAt = settings.find("OutputPlanes=") + 13;
  settings.replace(planesAt, 1, std::to_string(planes));
  std::ofstream(directory + "driver_settings") << settings;
  EXPECT_EQ(symlink(KX_DRIVER_DIR "/3", (directory + "3").c_str()), 0);
  return directory;
}

TEST(PwgRaster, TheDriverSettingsChooseGrayOrCmyk) {
  struct Case {
    int planes;
    unsigned colorSpace, colors;
  } cases[] = {
      {1, CUPS_CSPACE_SW, 1},
      {4, CUPS_CSPACE_CMYK, 4},
  };
  const std::string input = MakeDocument();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planes);
    const std::string output = TemporaryPath("planes.pwg");
    const Command command = Kxprint("--driver " + Quote(DriverWithPlanes(c.planes)) + " " +
                                    Quote(input) + " -o " + Quote(output));
    ASSERT_EQ(command.status, 0) << command.errors;
    const std::vector<RasterPage> pages = ReadRaster(output);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].header.cupsColorSpace, c.colorSpace);
    EXPECT_EQ(pages[0].header.cupsNumColors, c.colors);
    EXPECT_FALSE(pages[0].IsWhite(pages[0].At(900, 900)));
    EXPECT_TRUE(pages[0].IsWhite(pages[0].At(1300, 900)));
  }
}

TEST(PwgRaster, AMalformedPageFailsTheJobWithOneLineAndNoOutput) {
  XpsSpec spec;
  spec.withFont = false;
  std::vector<ZipItem> items = MakeXpsItems(spec);
  FindItem(items, "Documents/1/Pages/2.fpage")->content =
      "<FixedPage Width=\"816\" Height=\"1056\" xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
      "<Path Fill=\"#FF0000\"></Canvas></FixedPage>";
  const std::string input = TemporaryPath("malformed.xps");
  WriteZip(input, items);
  const std::string output = TemporaryPath("malformed.pwg");

  const Command command = Kxprint(Quote(input) + " -o " + Quote(output));

  EXPECT_EQ(command.status, 1);
  EXPECT_TRUE(command.errors.starts_with("kxprint: ")) << command.errors;
  EXPECT_EQ(std::count(command.errors.begin(), command.errors.end(), '\n'), 1) << command.errors;
  EXPECT_NE(access(output.c_str(), F_OK), 0);
}

// A job ticket at 150 dpi (quick), one-sided or with the given duplex feature.
std::string LowResolutionTicket(const std::string& duplex) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<psf:PrintTicket version="1"
    xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
    xmlns:psk="http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:kx="http://schemas.kexley.example/printing/2026/keywords">
  <psf:Feature name="psk:PageResolution"><psf:Option name="kx:Resolution150x150"/></psf:Feature>
)" + duplex +
         "</psf:PrintTicket>\n";
}

// Manual duplex with kxprint as the user's UI host: the job prints the fronts, kxrip's request
// starts the assistant (kxmd), which adds the backs of the turned stack to the same output and
// removes the second-pass files and the list file. Without --manual-duplex-yes the assistant
// asks, and with no answer (no input) prints nothing.
TEST(PwgRaster, ManualDuplexPrintsTheFrontsThenTheAssistantTheBacks) {
  const std::string work = TemporaryPath("");
  const std::string temporary = work + "temporary";
  std::filesystem::create_directory(temporary);
  std::ofstream(work + "one-sided.xml") << LowResolutionTicket("");
  std::ofstream(work + "manual.xml")
      << LowResolutionTicket(R"(  <psf:Feature name="psk:JobDuplexAllDocumentsContiguously">
    <psf:Option name="psk:TwoSidedLongEdge">
      <psf:ScoredProperty name="psk:DuplexMode"><psf:Value xsi:type="xsd:string">Manual</psf:Value></psf:ScoredProperty>
    </psf:Option>
  </psf:Feature>
)");
  const std::string input = Quote(KX_FIXTURE_DIR "/office-word-cjk-3p.xps");
  const Command reference = Kxprint(input + " --ticket " + Quote(work + "one-sided.xml") + " -o " +
                                    Quote(work + "ref.pwg"));
  ASSERT_EQ(reference.status, 0) << reference.errors;
  const std::vector<RasterPage> pages = ReadRaster(work + "ref.pwg");
  ASSERT_EQ(pages.size(), 3u);

  const auto manual = [&](const std::string& output, const std::string& options) {
    return test::Run("env -u KXMD_OUTPUT -u KXMD_YES TMPDIR=" + Quote(temporary) + " " +
                     Quote(KXPRINT) + " " + input + " --ticket " + Quote(work + "manual.xml") +
                     " -o " + Quote(work + output) + " " + options + " </dev/null");
  };
  const Command yes = manual("both.pwg", "--manual-duplex-yes");
  ASSERT_EQ(yes.status, 0) << yes.errors;
  const std::vector<RasterPage> both = ReadRaster(work + "both.pwg");
  ASSERT_EQ(both.size(), 4u);
  // Pages 1 and 3 on the fronts; then the backs of sheets 1 and 2: page 2 and white.
  EXPECT_TRUE(both[0].pixels == pages[0].pixels);
  EXPECT_TRUE(both[1].pixels == pages[2].pixels);
  EXPECT_TRUE(both[2].pixels == pages[1].pixels);
  EXPECT_EQ(both[3].Inked(), 0.0);
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "nothing left behind";

  const Command asked = manual("fronts.pwg", "");
  ASSERT_EQ(asked.status, 0) << asked.errors;
  EXPECT_EQ(ReadRaster(work + "fronts.pwg").size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "nothing left behind";
}

// A two-page document whose text is set in a real font (Liberation Sans, obfuscated as XPS
// stores it), the font named by `fontUri` from each page.
std::string MakeTextDocument(const std::string& fontUri, const std::string& name) {
  XpsSpec spec;
  spec.withTickets = false;
  std::vector<ZipItem> items = MakeXpsItems(spec);
  std::string font = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  if (font.size() < xps::kObfuscatedBytes) return {};
  xps::ApplyObfuscation(*xps::ObfuscationKeyOf(kFontPart), 0,
                        {reinterpret_cast<std::uint8_t*>(font.data()), font.size()});
  FindItem(items, kFontPart)->content = font;
  for (const char* page : {"Documents/1/Pages/1.fpage", "Documents/1/Pages/2.fpage"}) {
    std::string markup =
        "<FixedPage Width=\"816\" Height=\"1056\" "
        "xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xml:lang=\"en-US\">";
    for (int line = 0; line < 12; ++line)
      markup += "<Glyphs FontUri=\"" + fontUri +
                "\" FontRenderingEmSize=\"40\" OriginX=\"96\" OriginY=\"" +
                std::to_string(150 + 70 * line) +
                "\" UnicodeString=\"Laid out text\" Fill=\"#FF000000\"/>";
    FindItem(items, page)->content = markup + "</FixedPage>";
  }
  const std::string path = TemporaryPath(name);
  WriteZip(path, items);
  return path;
}

// Prints input with the options to PWG Raster at 150 dpi.
std::vector<RasterPage> Print150(const std::string& input, const std::string& options) {
  const std::string output = TemporaryPath("print150.pwg");
  const Command command = Kxprint("-O printer-resolution=150dpi " + options + " " + Quote(input) +
                                  " -o " + Quote(output));
  EXPECT_EQ(command.status, 0) << command.errors;
  return command.status == 0 ? ReadRaster(output) : std::vector<RasterPage>{};
}

// The share of pixels that differ by more than a little in any sample.
double Difference(const RasterPage& a, const RasterPage& b) {
  if (a.pixels.size() != b.pixels.size()) return 1.0;
  const unsigned samples = a.header.cupsBitsPerPixel / 8;
  std::size_t differing = 0;
  for (std::size_t i = 0; i + samples <= a.pixels.size(); i += samples)
    for (unsigned k = 0; k < samples; ++k)
      if (std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k])) > 32) {
        ++differing;
        break;
      }
  return double(differing) * samples / double(a.pixels.size());
}

// Pages laid out onto a sheet of another part name keep their fonts: two pages whose font is
// named relatively print on a 2-up sheet as the same pages naming it absolutely do, and the
// sheet carries their text.
TEST(PwgRaster, LaidOutPagesKeepTheirRelativelyNamedFonts) {
  const std::string relative = MakeTextDocument(std::string("../../../") + kFontPart, "rel.xps");
  const std::string absolute = MakeTextDocument(std::string("/") + kFontPart, "abs.xps");
  if (relative.empty()) GTEST_SKIP() << "no Liberation Sans";

  const std::vector<RasterPage> single = Print150(relative, "");
  const std::vector<RasterPage> sheets = Print150(relative, "-O number-up=2");
  const std::vector<RasterPage> reference = Print150(absolute, "-O number-up=2");
  ASSERT_EQ(single.size(), 2u);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(reference.size(), 1u);
  EXPECT_LT(Difference(sheets[0], reference[0]), 0.001);
  // The two pages shrink to about half their area each: the sheet has about as much ink as
  // one page alone, where a sheet without its text would be blank.
  const double page = (single[0].Inked() + single[1].Inked()) / 2;
  EXPECT_GT(page, 0.02);
  EXPECT_NEAR(sheets[0].Inked(), page, page / 4);
}

// The same with a document from another producer (fonts three folders up from its pages),
// against its own pages printed one to a sheet.
TEST(PwgRaster, ARealDocumentLaidOutTwoUpKeepsItsText) {
  const std::string input = std::string(KX_FIXTURE_DIR) + "/xpsom-oxps-a4-3p.oxps";
  if (access(input.c_str(), R_OK) != 0) GTEST_SKIP() << "no fixture " << input;
  const std::vector<RasterPage> single = Print150(input, "--pages 1-2");
  const std::vector<RasterPage> sheets = Print150(input, "--pages 1-2 -O number-up=2");
  ASSERT_EQ(single.size(), 2u);
  ASSERT_EQ(sheets.size(), 1u);
  const double page = (single[0].Inked() + single[1].Inked()) / 2;
  EXPECT_GT(page, 0.01);
  EXPECT_NEAR(sheets[0].Inked(), page, page / 4);
}
}  // namespace
}  // namespace kx::test
