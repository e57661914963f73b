// Manual duplex through the real chain: kxprint prints the fronts and leaves the backs as
// second-pass files; kxmd, given the list of them, appends the backs to the same output. The
// two passes together hold the pages of an automatic two-sided print in the order of the turned
// stack.
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "kx/utf16.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// One page read back from a raster file: its header and its pixel bytes, cupsBytesPerLine times
// cupsHeight of them.
struct Page {
  cups_page_header2_t header;
  std::vector<unsigned char> pixels;
};

// Returns every complete page in order; a file that cannot be opened gives an empty vector, and a
// page whose pixels come up short ends the reading, so that page is not counted.
std::vector<Page> ReadPwg(const std::string& path) {
  std::vector<Page> pages;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return pages;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  Page page;
  while (raster && cupsRasterReadHeader2(raster, &page.header)) {
    // The widening to size_t comes before the multiplication, e.g. 100 bytes per line by 50 lines
    // gives 5000 bytes.
    page.pixels.resize(std::size_t{page.header.cupsBytesPerLine} * page.header.cupsHeight);
    if (cupsRasterReadPixels(raster, page.pixels.data(),
                             static_cast<unsigned>(page.pixels.size())) != page.pixels.size())
      break;
    pages.push_back(page);
  }
  // The raster is closed only if it opened, and the descriptor is closed on its own here.
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  return pages;
}

// A ticket that asks for 150 by 150 resolution, with the `duplex` feature text inserted just
// before the closing element.
std::string Ticket(const std::string& duplex) {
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

// Two-sided along the long edge, with `mode` as the DuplexMode value; the test passes "Automatic"
// and "Manual".
std::string LongEdge(const std::string& mode) {
  return R"(  <psf:Feature name="psk:JobDuplexAllDocumentsContiguously">
    <psf:Option name="psk:TwoSidedLongEdge">
      <psf:ScoredProperty name="psk:DuplexMode"><psf:Value xsi:type="xsd:string">)" +
         mode + R"(</psf:Value></psf:ScoredProperty>
    </psf:Option>
  </psf:Feature>
)";
}

TEST(ManualDuplexEndToEnd, FrontsThenTheBacksOfTheTurnedStackAndNothingLeftBehind) {
  // mkdtemp fills in the six X characters in place in `work`.
  std::string work = ::testing::TempDir() + "manual-duplex-XXXXXX";
  ASSERT_NE(::mkdtemp(work.data()), nullptr);
  // The filters get this as TMPDIR, so the second-pass files land here, and at the end the test
  // can check that nothing was left.
  const std::string temporary = work + "/tmp";
  fs::create_directory(temporary);
  const std::string input = KX_FIXTURE_DIR "/xpsom-oxps-a4-3p.oxps";
  // The reference: the same job on a printer with a duplex unit.
  std::ofstream(work + "/automatic.xml") << Ticket(LongEdge("Automatic"));
  std::ofstream(work + "/manual.xml") << Ticket(LongEdge("Manual"));
  const auto print = [&](const std::string& ticket, const std::string& output) {
    const std::string command = "TMPDIR='" + temporary + "' '" KXPRINT "' '" + input +
                                "' --ticket '" + work + "/" + ticket + "' -o '" + output + "'";
    return std::system(command.c_str());
  };
  // The reference has three raster pages; the manual first pass has only the fronts, pages 1 and
  // 3.
  ASSERT_EQ(print("automatic.xml", work + "/reference.pwg"), 0);
  ASSERT_EQ(print("manual.xml", work + "/out.pwg"), 0);
  const std::vector<Page> reference = ReadPwg(work + "/reference.pwg");
  ASSERT_EQ(reference.size(), 3u);
  ASSERT_EQ(ReadPwg(work + "/out.pwg").size(), 2u) << "the first pass: the two fronts";

  // The second-pass files, listed as the rip filter lists them.
  std::vector<fs::path> directories(fs::directory_iterator(temporary), {});
  ASSERT_EQ(directories.size(), 1u);
  EXPECT_TRUE(std::regex_match(directories[0].filename().string(), std::regex("kxmd-.{6}")));
  std::vector<std::string> backs;
  for (const auto& entry : fs::directory_iterator(directories[0]))
    backs.push_back(entry.path().string());
  // Directory order is unspecified, so the files are sorted to list them in filename order.
  std::sort(backs.begin(), backs.end());
  ASSERT_EQ(backs.size(), 2u);
  // The list is an empty file with mode 0600, filled as a profile with a FileList section: keys
  // "1" and "2" give the sorted back files.
  const std::string list = directories[0].string() + "/kx1.tmp";
  std::ofstream(list).close();
  ::chmod(list.c_str(), 0600);
  for (std::size_t i = 0; i < backs.size(); ++i)
    ASSERT_TRUE(WritePrivateProfileStringW(
        u"FileList", kx::Utf8ToUtf16(std::to_string(i + 1)).c_str(),
        kx::Utf8ToUtf16(backs[i]).c_str(), kx::Utf8ToUtf16(list).c_str()));

  // KXMD_OUTPUT points the assistant at the first pass's output, so the backs are added to out.pwg
  // rather than written elsewhere.
  const std::string assistant =
      "KXMD_OUTPUT='" + work + "/out.pwg' '" KX_ASSISTANT "' --yes 1033 '" + list + "' 2>/dev/null";
  ASSERT_EQ(std::system(assistant.c_str()), 0);
  const std::vector<Page> both = ReadPwg(work + "/out.pwg");
  // Two fronts and two backs.
  ASSERT_EQ(both.size(), 4u);
  const int order[] = {0, 2, 1};  // pages 1 and 3 on the fronts, page 2 on the first back
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(both[i].pixels == reference[order[i]].pixels) << i;
  // Every byte 255: the three-page job leaves the second sheet's back blank.
  EXPECT_TRUE(std::all_of(both[3].pixels.begin(), both[3].pixels.end(), [](unsigned char v) {
    return v == 255;
  })) << "the last sheet's back is white";
  // The assistant must have removed the second-pass directory and its list.
  EXPECT_TRUE(fs::is_empty(temporary)) << "nothing left in the temporary directory";
  fs::remove_all(work);
}

}  // namespace
