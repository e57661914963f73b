// The printer-control library and the PWG Raster encoder: page header fields, DEVMODE
// settings, and whole jobs through the built libraries as the rip filter drives them, read
// back with libcups' raster reader.
#include <cups/raster.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "devmode_settings.h"
#include "kx/driver_devmode.h"
#include "kx/utf16.h"
#include "maker_session.h"
#include "markup_events.h"
#include "print_job.h"
#include "pwg_page_header.h"
#include "wingdi.h"

namespace kx::maker {
namespace {

KxEncoderPage A4(int dpi, int channels) {
  KxEncoderPage page{};
  page.mediaWidth = 210000;
  page.mediaHeight = 297000;
  page.resolutionX = page.resolutionY = dpi;
  page.channels = channels;
  page.copies = 1;
  return page;
}

// Expected values are derived from the 210 × 297 mm media: 210 / 25.4 × 72 gives 595 points, and
// 297 / 25.4 × 72 gives 841. At 300 dpi, 210 / 25.4 × 300 = 2480.3 gives a width of 2480 and 297 /
// 25.4 × 300 = 3507.9 gives a height of 3507, so the fractions are dropped, not rounded.
TEST(PwgHeader, FieldsFromThePageValues) {
  cups_page_header2_t h;
  ASSERT_TRUE(FillPwgHeader(A4(300, 3), &h));
  EXPECT_STREQ(h.cupsPageSizeName, "iso_a4_210x297mm");
  EXPECT_EQ(h.PageSize[0], 595u);
  EXPECT_EQ(h.PageSize[1], 841u);
  EXPECT_EQ(h.cupsWidth, 2480u);
  EXPECT_EQ(h.cupsHeight, 3507u);
  EXPECT_EQ(h.cupsBytesPerLine, 2480u * 3);
  EXPECT_EQ(h.cupsColorSpace, CUPS_CSPACE_SRGB);
  EXPECT_EQ(h.cupsBitsPerPixel, 24u);
  EXPECT_EQ(h.HWResolution[0], 300u);
  EXPECT_EQ(h.Duplex, CUPS_FALSE);

  // Each case pairs a channel count and a duplex value with the expected header: duplex 1 gives
  // Duplex without Tumble, and duplex 2 sets Tumble as well. At 600 dpi the width is 4960 pixels,
  // so bytes per line scale with the bits per pixel.
  struct Case {
    int channels, duplex;
    cups_cspace_t space;
    unsigned bitsPerPixel;
    cups_bool_t isDuplex, tumble;
  };
  const Case cases[] = {
      {1, 1, CUPS_CSPACE_SW, 8, CUPS_TRUE, CUPS_FALSE},
      {4, 2, CUPS_CSPACE_CMYK, 32, CUPS_TRUE, CUPS_TRUE},
  };
  for (const Case& c : cases) {
    KxEncoderPage page = A4(600, c.channels);
    page.duplex = c.duplex;
    page.copies = 3;
    page.orientation = 1;
    page.printQuality = 5;
    page.mediaPosition = 20;
    ASSERT_TRUE(FillPwgHeader(page, &h));
    EXPECT_EQ(h.cupsColorSpace, c.space);
    EXPECT_EQ(h.cupsBitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(h.cupsBytesPerLine, 4960u * c.bitsPerPixel / 8);
    EXPECT_EQ(h.Duplex, c.isDuplex);
    EXPECT_EQ(h.Tumble, c.tumble);
    EXPECT_EQ(h.NumCopies, 3u);
    EXPECT_EQ(h.Orientation, CUPS_ORIENT_90);
    EXPECT_EQ(h.cupsInteger[CUPS_RASTER_PWG_PrintQuality], 5u);
    EXPECT_EQ(h.MediaPosition, 20u);
  }
  // Two channels, zero dpi and an oversized resolution must each make FillPwgHeader report
  // failure.
  KxEncoderPage bad = A4(300, 2);
  EXPECT_FALSE(FillPwgHeader(bad, &h));
  bad = A4(0, 3);
  EXPECT_FALSE(FillPwgHeader(bad, &h));
  bad = A4(300000, 3);  // beyond any raster the driver renders
  EXPECT_FALSE(FillPwgHeader(bad, &h));
}

// Builds a DEVMODEW immediately followed by the DriverDevMode private block, with dmDriverExtra
// giving that block's size. Copies are always 2 and the media 148000 × 210000, so the tests vary
// only duplex, duplex mode, quality and bin.
std::vector<uint8_t> DevMode(short duplex, DWORD mode, DWORD quality, DWORD bin) {
  std::vector<uint8_t> block(sizeof(DEVMODEW) + sizeof(DriverDevMode));
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmDriverExtra = sizeof(DriverDevMode);
  dm.dmFields = DM_COPIES | DM_DUPLEX;
  dm.dmCopies = 2;
  dm.dmDuplex = duplex;
  DriverDevMode extra{};
  extra.signature = kDriverDevModeSignature;
  extra.mediaWidth = 148000;
  extra.mediaHeight = 210000;
  extra.duplexMode = mode;
  extra.outputQuality = quality;
  extra.inputBin = bin;
  std::memcpy(block.data(), &dm, sizeof dm);
  std::memcpy(block.data() + sizeof dm, &extra, sizeof extra);
  return block;
}

TEST(DevModeSettings, ManualDuplexKeepsTheEdgeForTheSecondPass) {
  // Each tuple is the public dmDuplex, the private duplexMode and the expected manualDuplex. Mode
  // 2 with vertical expects 1, mode 2 with horizontal expects 2, and mode 1 or a simplex job
  // expects 0.
  for (const auto& [dmDuplex, mode, manual] :
       {std::tuple{DMDUP_VERTICAL, 2u, 1}, std::tuple{DMDUP_HORIZONTAL, 2u, 2},
        std::tuple{DMDUP_HORIZONTAL, 1u, 0}, std::tuple{DMDUP_SIMPLEX, 2u, 0}}) {
    const auto block = DevMode(dmDuplex, mode, 0, 0);
    const DevModeSettings s = ReadDevMode(block.data(), block.size());
    EXPECT_EQ(s.manualDuplex, manual) << dmDuplex << " " << mode;
    if (mode == 2) {
      EXPECT_EQ(s.duplex, 0);  // the printer itself prints one side
    }
  }
}

TEST(DevModeSettings, PublicAndPrivateFields) {
  // Private quality 1 is expected to read back as printQuality 5, and input bin 3 as mediaPosition
  // 21.
  const auto automatic = DevMode(DMDUP_HORIZONTAL, 1, 1, 3);
  DevModeSettings s = ReadDevMode(automatic.data(), automatic.size());
  EXPECT_EQ(s.copies, 2);
  EXPECT_EQ(s.duplex, 2);  // short edge
  EXPECT_EQ(s.printQuality, 5);
  EXPECT_EQ(s.mediaPosition, 21);  // Tray2
  EXPECT_EQ(s.mediaWidth, 148000);
  // Manual duplex: the printer prints one side; a missing private block keeps the public part.
  const auto manual = DevMode(DMDUP_VERTICAL, 2, 3, 0);
  EXPECT_EQ(ReadDevMode(manual.data(), manual.size()).duplex, 0);
  EXPECT_EQ(ReadDevMode(manual.data(), manual.size()).printQuality, 3);
  // With the length cut to the public DEVMODEW, the private manual mode is not read, so
  // DMDUP_VERTICAL yields duplex 1 instead of 0.
  EXPECT_EQ(ReadDevMode(manual.data(), sizeof(DEVMODEW)).duplex, 1);
  // Too short for the public part: the defaults.
  EXPECT_EQ(ReadDevMode(manual.data(), 100).copies, 1);
  EXPECT_EQ(ReadDevMode(nullptr, 0).duplex, 0);
}

// One page of the PWG stream read back.
struct PwgPage {
  cups_page_header2_t header;
  std::vector<uint8_t> pixels;
  // Addresses pixel (x, y) as y rows of cupsBytesPerLine plus x × cupsNumColors bytes, which
  // assumes 8 bits per colour.
  const uint8_t* At(unsigned x, unsigned y) const {
    return &pixels[std::size_t{y} * header.cupsBytesPerLine +
                   std::size_t{x} * header.cupsNumColors];
  }
};

// Serves a byte vector to cupsRasterOpenIO. Each Read copies at most the bytes left after `at` and
// advances it, so once the vector is exhausted it returns 0.
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  std::size_t at = 0;
  static ssize_t Read(void* context, unsigned char* buffer, size_t length) {
    auto* r = static_cast<MemoryReader*>(context);
    const std::size_t n = std::min(length, r->bytes->size() - r->at);
    std::memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<ssize_t>(n);
  }
};

// Reads headers until libcups reports none, then reads each page's rows one at a time. One PwgPage
// is reused and copied into the vector per page. A short row only adds a test failure; the page is
// still kept.
std::vector<PwgPage> ReadPwg(const std::vector<uint8_t>& stream) {
  MemoryReader reader{&stream};
  cups_raster_t* raster = cupsRasterOpenIO(&MemoryReader::Read, &reader, CUPS_RASTER_READ);
  std::vector<PwgPage> pages;
  if (!raster) return pages;
  PwgPage page;
  while (cupsRasterReadHeader2(raster, &page.header)) {
    page.pixels.resize(std::size_t{page.header.cupsBytesPerLine} * page.header.cupsHeight);
    for (unsigned y = 0; y < page.header.cupsHeight; ++y)
      if (cupsRasterReadPixels(raster, &page.pixels[std::size_t{y} * page.header.cupsBytesPerLine],
                               page.header.cupsBytesPerLine) != page.header.cupsBytesPerLine)
        ADD_FAILURE() << "page cut short";
    pages.push_back(page);
  }
  cupsRasterClose(raster);
  return pages;
}

class MakerJob : public ::testing::Test {
 protected:
  // 72 dpi makes an A4 page 595 × 841 pixels, which the tests below rely on.
  SessionOptions Options(int planes = 3) {
    SessionOptions o;
    o.driverDirectory = KX_DRIVER_DIR;
    o.encoderPath = KX_ENCODER_PATH;
    o.resolution = 72;
    o.planesCode = planes;
    return o;
  }
  bool Open(const SessionOptions& o) {
    return session.Open(
        o,
        [this](const uint8_t* b, std::size_t n) {
          // The sink appends every chunk to `stream` and, through the comma expression, always
          // reports success.
          return stream.insert(stream.end(), b, b + n), true;
        },
        &error);
  }
  bool Feed(const std::string& markup) {
    // Every page is fed with a null second argument and the same part name.
    return session.FeedPage(markup, nullptr, "/1.fpage", &error);
  }

  MakerSession session;
  std::vector<uint8_t> stream;
  std::string error;
};

// A 96 × 96 unit green square at the corner of a 793.7 × 1122.5 unit page. At 96 units per inch
// that page is A4, and at 72 dpi the square covers 72 pixels, so (36, 36) falls inside it.
const std::string kA4Page =
    test::Page("<Path Data=\"M 0,0 L 96,0 L 96,96 L 0,96 Z\" Fill=\"#FF00FF00\"/>",
               "Width=\"793.7\" Height=\"1122.5\"");

TEST_F(MakerJob, PagesArriveAsPwgRasterInTypeZeroRecords) {
  SessionOptions o = Options();
  o.duplex = 1;
  o.copies = 2;
  o.quality = 1;  // High
  ASSERT_TRUE(Open(o)) << error;
  ASSERT_TRUE(Feed(kA4Page)) << error;
  ASSERT_TRUE(Feed(kA4Page)) << error;
  ASSERT_TRUE(session.Close(&error)) << error;
  EXPECT_FALSE(session.framingError());
  // Records of at most 64 KiB of payload; the stream starts with the PWG signature.
  EXPECT_GE(session.records(), stream.size() / PrintJob::kRecordPayload);
  ASSERT_GT(stream.size(), 4u);
  EXPECT_EQ(std::memcmp(stream.data(), "RaS2", 4), 0);

  const std::vector<PwgPage> pages = ReadPwg(stream);
  ASSERT_EQ(pages.size(), 2u);
  const cups_page_header2_t& h = pages[0].header;
  EXPECT_STREQ(h.MediaClass, "PwgRaster");
  EXPECT_EQ(h.cupsWidth, 595u);
  EXPECT_EQ(h.cupsHeight, 841u);
  EXPECT_EQ(h.HWResolution[1], 72u);
  EXPECT_EQ(h.Duplex, CUPS_TRUE);
  EXPECT_EQ(h.Tumble, CUPS_FALSE);
  EXPECT_EQ(h.NumCopies, 2u);
  // libcups' writer drops PrintQuality; the encoder puts it back.
  EXPECT_EQ(h.cupsInteger[CUPS_RASTER_PWG_PrintQuality], 5u);
  // The image box's right edge is expected to equal the page width of 595.
  EXPECT_EQ(h.cupsInteger[CUPS_RASTER_PWG_ImageBoxRight], 595u);
  const uint8_t green[3] = {0, 255, 0}, white[3] = {255, 255, 255};
  EXPECT_EQ(std::memcmp(pages[1].At(36, 36), green, 3), 0);
  EXPECT_EQ(std::memcmp(pages[1].At(300, 400), white, 3), 0);
}

TEST_F(MakerJob, GrayAndCmykRasters) {
  for (const auto& [planes, space] :
       {std::pair{1, CUPS_CSPACE_SW}, std::pair{4, CUPS_CSPACE_CMYK}}) {
    stream.clear();
    ASSERT_TRUE(Open(Options(planes))) << error;
    ASSERT_TRUE(Feed(kA4Page)) << error;
    ASSERT_TRUE(session.Close(&error)) << error;
    const std::vector<PwgPage> pages = ReadPwg(stream);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].header.cupsColorSpace, space);
    EXPECT_EQ(pages[0].header.cupsNumColors, static_cast<unsigned>(planes));
    const uint8_t* green = pages[0].At(36, 36);
    // Pure green: luma 182 in gray; full cyan and yellow, no magenta or black in CMYK.
    const std::vector<uint8_t> expected =
        planes == 1 ? std::vector<uint8_t>{182} : std::vector<uint8_t>{255, 0, 255, 0};
    EXPECT_EQ(std::vector<uint8_t>(green, green + planes), expected);
  }
}

TEST_F(MakerJob, LandscapePageTurnedWithTheLandscapeRotation) {
  SessionOptions o = Options();
  o.rotationCode = 5;
  ASSERT_TRUE(Open(o)) << error;
  // The 96 × 48 unit blue bar sits at the top-left of a landscape page; at 72 dpi it covers 72 ×
  // 36 pixels.
  ASSERT_TRUE(Feed(test::Page("<Path Data=\"M 0,0 L 96,0 L 96,48 L 0,48 Z\" Fill=\"#FF0000FF\"/>",
                              "Width=\"1122.5\" Height=\"793.7\"")))
      << error;
  ASSERT_TRUE(session.Close(&error)) << error;
  const std::vector<PwgPage> pages = ReadPwg(stream);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].header.cupsWidth, 595u);  // portrait media
  EXPECT_EQ(pages[0].header.Orientation, CUPS_ORIENT_90);
  // The page's top-left corner is at the media's bottom-left corner.
  EXPECT_EQ(pages[0].At(10, 830)[2], 255);
  // Zero red and full blue at (10, 830) mean the bar is there. Full red at (10, 10) means paper at
  // the media's top.
  EXPECT_EQ(pages[0].At(10, 830)[0], 0);
  EXPECT_EQ(pages[0].At(10, 10)[0], 255);
}

TEST_F(MakerJob, MalformedPageIsRefusedByTheConverter) {
  ASSERT_TRUE(Open(Options())) << error;
  EXPECT_FALSE(Feed("<FixedPage Height=\"10\"><Path/></FixedPage>"));
  EXPECT_NE(error.find("the converter refused Path"), std::string::npos) << error;
  // The next page starts afresh.
  EXPECT_TRUE(Feed(kA4Page)) << error;
}

TEST_F(MakerJob, JobWithoutPagesIsAnEmptyStream) {
  ASSERT_TRUE(Open(Options())) << error;
  ASSERT_TRUE(session.Close(&error)) << error;
  // With no pages, the stream holds only the four signature bytes.
  EXPECT_EQ(std::string(stream.begin(), stream.end()), "RaS2");
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty vector, so ReadPwg then finds no pages.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A small page whose top-left corner carries its number as the red of a square.
std::string NumberedPage(int number) {
  char colour[16];
  // Red is number × 20, so page 3 is written as #FF3C0000, red 60. A 75.6 × 113.4 unit page is 20
  // × 30 mm at 96 units per inch, which matches the media used below.
  std::snprintf(colour, sizeof colour, "#FF%02X0000", number * 20);
  return test::Page(
      std::string("<Path Data=\"M 0,0 L 12,0 L 12,12 L 0,12 Z\" Fill=\"") + colour + "\"/>",
      "Width=\"75.6\" Height=\"113.4\"");
}

// The page number a raster shows: its square at the top-left corner, or at the bottom-right
// once turned a half turn; 0 for a white page.
int NumberOn(const PwgPage& page, bool turned) {
  // Checks the opposite corner first: if its red or green is not 255, the square is misplaced and
  // −1 comes back. A mark with full green is white paper.
  const unsigned w = page.header.cupsWidth, h = page.header.cupsHeight;
  const uint8_t* mark = turned ? page.At(w - 3, h - 3) : page.At(2, 2);
  const uint8_t* other = turned ? page.At(2, 2) : page.At(w - 3, h - 3);
  if (other[0] != 255 || other[1] != 255) return -1;  // the square where it should not be
  if (mark[1] == 255) return 0;
  // Adding 10 before dividing rounds to the nearest step of 20, so red 60 gives (60 + 10) / 20 =
  // 3.
  return (mark[0] + 10) / 20;
}

// The order the turned stack needs: the fronts (pages 1, 3, 5, ...) in the job's stream; the
// back of sheet n (page 2n) in the n-th second-pass file, a half turn round for short-edge
// jobs; an odd page count gives the last sheet a white back.
TEST_F(MakerJob, ManualDuplexWritesFrontsAndTheBacksOfTheTurnedStack) {
  // Both duplex edges are covered, each with one to five pages, so odd counts exercise the blank
  // last back.
  for (int edge : {1, 2})
    for (int pageCount : {1, 2, 3, 4, 5}) {
      SCOPED_TRACE("edge " + std::to_string(edge) + ", pages " + std::to_string(pageCount));
      stream.clear();
      SessionOptions o = Options();
      o.mediaWidth = 20000;
      o.mediaHeight = 30000;
      o.duplex = edge;
      o.manualDuplex = true;
      o.copies = 2;
      ASSERT_TRUE(Open(o)) << error;
      for (int page = 1; page <= pageCount; ++page) ASSERT_TRUE(Feed(NumberedPage(page))) << error;
      ASSERT_TRUE(session.Close(&error)) << error;

      const std::vector<PwgPage> fronts = ReadPwg(stream);
      // Each sheet carries two pages, so 5 pages give (5 + 1) / 2 = 3 fronts and 3 back files.
      const int sheets = (pageCount + 1) / 2;
      ASSERT_EQ(fronts.size(), static_cast<std::size_t>(sheets));
      ASSERT_EQ(session.paths().size(), static_cast<std::size_t>(sheets));
      std::string directory;
      for (int sheet = 1; sheet <= sheets; ++sheet) {
        EXPECT_EQ(NumberOn(fronts[sheet - 1], false), 2 * sheet - 1);
        EXPECT_EQ(fronts[sheet - 1].header.Duplex, CUPS_FALSE);

        // Back paths come as UTF-16 with backslash separators; they are turned into '/' paths to
        // open them here.
        std::string path = Utf16ToUtf8(session.paths()[sheet - 1]);
        ASSERT_EQ(path.find('/'), std::string::npos) << "a Windows path: " << path;
        std::replace(path.begin(), path.end(), '\\', '/');
        struct stat file {};
        // lstat examines the path itself, so the 0600 check applies to that entry and not to any
        // link target.
        ASSERT_EQ(::lstat(path.c_str(), &file), 0) << path;
        EXPECT_EQ(file.st_mode & 07777, 0600u);
        const std::vector<PwgPage> back = ReadPwg(ReadFile(path));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].header.NumCopies, 2u);  // as many as of its front
        // A back is blank when its page number exceeds the count; with 3 pages, sheet 2's back
        // (page 4) is white.
        const bool blank = 2 * sheet > pageCount;
        EXPECT_EQ(NumberOn(back[0], edge == 2), blank ? 0 : 2 * sheet);
        directory = path.substr(0, path.rfind('/'));
        // Each back is deleted once checked, so the rmdir below succeeds only if the directory
        // held nothing else.
        std::remove(path.c_str());
      }
      struct stat dir {};
      ASSERT_EQ(::stat(directory.c_str(), &dir), 0);
      EXPECT_EQ(dir.st_mode & 07777, 0700u);
      EXPECT_EQ(::rmdir(directory.c_str()), 0) << "only the backs are there";
    }
}

TEST_F(MakerJob, NoEncoderNoJob) {
  SessionOptions o = Options();
  // With no encoder at this path, Open must fail and its error must name PrnCtrlOpen.
  o.encoderPath = "/nowhere/KXPWGENC.DLL";
  EXPECT_FALSE(Open(o));
  EXPECT_NE(error.find("PrnCtrlOpen"), std::string::npos);
}

}  // namespace
}  // namespace kx::maker
