// kxprint's previews and page ranges as a user runs them: a PNG preview is the PWG Raster of the
// same job, pixel for pixel; its files are named by %d; --pages feeds only the pages asked for.
#include <cups/raster.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "kx/com_object.h"
#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "kxprint_runs.h"
#include "package_builder.h"
#include "package_reader.h"
#include "part_pump.h"
#include "shell_command.h"

namespace kx::test {
namespace {

// Holds a decoded image as width, height and three bytes per pixel, row after row; the defaulted
// == compares all three, so the sizes and every pixel must agree.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool operator==(const Picture&) const = default;
};

// If the file cannot be read, the picture keeps width 0, which the caller's EXPECT_GT catches.
Picture ReadPng(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << path;  // 8-bit RGB
  // Forcing RGB after the check still decodes a file of another format, so the pixels can be
  // compared.
  image.format = PNG_FORMAT_RGB;
  // With PNG_FORMAT_RGB this is width × height × 3 bytes.
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means the rows are packed; if decoding fails, width and height stay 0 even
  // though the buffer was sized.
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    picture.width = image.width;
    picture.height = image.height;
  }
  return picture;
}

// Each page of a PWG Raster stream as RGB, grey samples repeated.
std::vector<Picture> ReadPwg(const std::string& path) {
  std::vector<Picture> pages;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return pages;
  // A null raster skips the loop, and then only the descriptor is closed.
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  while (raster && cupsRasterReadHeader2(raster, &header)) {
    Picture page{header.cupsWidth, header.cupsHeight, {}};
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      // A short read ends the page with fewer rows than its header says, so it will not equal the
      // PNG.
      if (cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine) !=
          header.cupsBytesPerLine)
        break;
      // For one colour, the byte of pixel x is repeated three times; otherwise its first three
      // bytes are taken, e.g. bytes 3x, 3x+1 and 3x+2 when there are three colours. The indexing
      // counts one byte per colour.
      for (unsigned x = 0; x < header.cupsWidth; ++x)
        for (unsigned k = 0; k < 3; ++k)
          page.rgb.push_back(row[x * header.cupsNumColors + (header.cupsNumColors == 1 ? 0 : k)]);
    }
    pages.push_back(std::move(page));
  }
  if (raster) cupsRasterClose(raster);
  close(fd);
  return pages;
}

// A two-page document of the test package builder.
std::string TwoPages(const std::string& directory) {
  // The directory is joined by plain concatenation, so it must end with a separator, as
  // TemporaryPath("") is used here.
  WriteZip(directory + "in.xps", MakeXpsItems());
  return directory + "in.xps";
}

TEST(KxprintPreview, IsThePwgRasterOfTheSameJobPixelForPixel) {
  struct Case {
    const char* options;
    unsigned sheets;
  } cases[] = {
      {"", 2},  // 150 dpi unless told otherwise
      {"-O 'number-up=2 media=letter'", 1},
      {"-O printer-resolution=300dpi", 2},
  };
  // Each case makes a preview and a PWG Raster from the same input and options. The PWG run adds
  // 150dpi when the case names no resolution, which matches the preview's default.
  for (const Case& c : cases) {
    const std::string directory = TemporaryPath("");
    const std::string input = TwoPages(directory);
    // %d becomes the sheet number from 1, giving s1.png, s2.png and so on.
    const Command preview = Kxprint(std::string(c.options) + " " + Quote(input) + " -o " +
                                    Quote(directory + "s%d.png"));
    ASSERT_EQ(preview.status, 0) << c.options << ": " << preview.errors;
    const bool resolutionGiven = std::string(c.options).find("resolution") != std::string::npos;
    const Command printed =
        Kxprint(std::string(c.options) + (resolutionGiven ? "" : " -O printer-resolution=150dpi") +
                " " + Quote(input) + " -o " + Quote(directory + "out.pwg"));
    ASSERT_EQ(printed.status, 0) << c.options << ": " << printed.errors;
    const std::vector<Picture> pages = ReadPwg(directory + "out.pwg");
    // The sheet count comes from the PWG pages; number-up=2 puts the two pages on one sheet.
    ASSERT_EQ(pages.size(), c.sheets) << c.options;
    for (unsigned sheet = 1; sheet <= c.sheets; ++sheet) {
      const Picture picture = ReadPng(directory + "s" + std::to_string(sheet) + ".png");
      EXPECT_GT(picture.width, 0u) << c.options << " sheet " << sheet;
      EXPECT_TRUE(picture == pages[sheet - 1])
          << c.options << " sheet " << sheet << ": " << picture.width << "x" << picture.height
          << " vs " << pages[sheet - 1].width << "x" << pages[sheet - 1].height;
    }
    // The preview's files and nothing else beside the job's own.
    std::vector<std::string> expected = {"in.xps", "out.pwg"};
    for (unsigned sheet = 1; sheet <= c.sheets; ++sheet)
      expected.push_back("s" + std::to_string(sheet) + ".png");
    std::sort(expected.begin(), expected.end());
    // Any extra or missing preview file fails the test.
    EXPECT_EQ(FilesIn(directory), expected) << c.options;
  }
}

TEST(KxprintPreview, NamesTheSheetFilesByTheirNumber) {
  struct Case {
    const char* arguments;  // before the input
    const char* output;
    int status;
    std::vector<std::string> files;  // beside in.xps
    const char* message;             // in the one line on standard error
  } cases[] = {
      {"", "one.png", 0, {"one.png"}, "one.png: the first of 2 sheets; name one file a sheet"},
      {"--pages 2", "one.png", 0, {"one.png"}, ""},
      {"-O number-up=2", "one.png", 0, {"one.png"}, ""},
      {"", "p%%-%d-%d.png", 0, {"p%-1-1.png", "p%-2-2.png"}, ""},
      {"--format png", "sheet%d", 0, {"sheet1", "sheet2"}, ""},
      {"", "bad%s.png", 2, {}, "bad%s.png: a preview's name takes %d (the sheet number) or %%"},
      {"", "bad%.png", 2, {}, "takes %d (the sheet number) or %% only"},
      {"--stop-after kxlayout", "s.png", 2, {}, "writes XPS, not sheets to preview"},
  };
  // An empty message is always found, because find("") returns 0. So the "--pages 2" and
  // number-up=2 cases only check the files written: there is one sheet, so one name without %d is
  // enough. "p%%-%d-%d.png" gives p%-1-1.png, since %% is a literal % and every %d is the sheet
  // number. With --format png, "sheet%d" is a preview without the extension. Failing cases (status
  // 2) leave nothing but in.xps.
  for (const Case& c : cases) {
    const std::string directory = TemporaryPath("");
    const Command command = Kxprint(std::string(c.arguments) + " " + Quote(TwoPages(directory)) +
                                    " -o " + Quote(directory + c.output));
    EXPECT_EQ(command.status, c.status) << c.output << ": " << command.errors;
    std::vector<std::string> files = c.files;
    files.push_back("in.xps");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesIn(directory), files) << c.arguments << " " << c.output;
    EXPECT_NE(command.errors.find(c.message), std::string::npos) << command.errors;
    if (c.status != 0) {
      // kxprint's own line, after what the converter may have traced.
      std::size_t start = 0;
      // Steps over each leading line that starts "kxxpscnv: ", so the next line must be kxprint's
      // own.
      while (command.errors.compare(start, 10, "kxxpscnv: ") == 0)
        start = command.errors.find('\n', start) + 1;
      EXPECT_EQ(command.errors.compare(start, 9, "kxprint: "), 0) << command.errors;
    }
  }
}

// The input's pages numbered over all its documents; a document left without a page is left
// out; the ranges' pages in the input's order, whatever the ranges' order.
TEST(KxprintPages, FeedsOnlyThePagesInTheRanges) {
  const std::string input = KX_FIXTURE_DIR "/wpf-sequence-4docs-13p.xps";
  // The fixture lives under KX_FIXTURE_DIR; if it cannot be read, the test is skipped rather than
  // failed.
  if (access(input.c_str(), R_OK) != 0) GTEST_SKIP() << input << " is missing";
  std::vector<std::string> documents;
  std::vector<std::string> pages;
  std::vector<int> documentOf;  // of each page, from 1
  // The input's lines: the sequence first, then each document line followed by its page lines.
  const std::vector<std::string> original = Structure(input)->lines;
  for (const std::string& line : original) {
    if (line.starts_with("document ")) documents.push_back(line);
    if (!line.starts_with("page ")) continue;
    pages.push_back(line);
    // The documents seen so far give the 1-based document of this page.
    documentOf.push_back(static_cast<int>(documents.size()));
  }
  ASSERT_EQ(pages.size(), 13u);
  struct Case {
    const char* ranges;
    std::vector<int> pages;
  } cases[] = {
      {"1", {1}},
      {"13,2-3", {2, 3, 13}},
      {"12-", {12, 13}},
      {"4-100", {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  // Ranges are applied in the input's order and cut at the last page: "13,2-3" gives 2, 3, 13, and
  // "4-100" gives 4 to 13.
  for (const Case& c : cases) {
    const std::string output = TemporaryPath("out.xps");
    const Command command = Kxprint("--format xps --pages " + Quote(c.ranges) + " " + Quote(input) +
                                    " -o " + Quote(output));
    ASSERT_EQ(command.status, 0) << c.ranges << ": " << command.errors;
    // Builds the expected lines as the sequence, then for each chosen page its document's line
    // when the document changes, then the page line. A document with no chosen page never appears.
    std::vector<std::string> expected = {original.front()};  // the sequence
    int document = 0;
    for (const int page : c.pages) {
      if (documentOf[page - 1] != document) {
        document = documentOf[page - 1];
        expected.push_back(documents[document - 1]);
      }
      expected.push_back(pages[page - 1]);
    }
    // Whole lines are compared, so page names, tickets and resources must come through unchanged.
    EXPECT_EQ(Structure(output)->lines, expected) << c.ranges;
  }
}

// Status 1 means the ranges miss every page of the two-page input; status 2 means the ranges are
// malformed. Either way exactly one "kxprint: " line is printed and no output file is left.
TEST(KxprintPages, RangesOutsideTheDocumentOrMalformedAreOneLine) {
  struct Case {
    const char* ranges;
    int status;
    const char* message;
  } cases[] = {
      {"3-", 1, "no page of the document is in the page ranges 3- (it has 2 pages)"},
      {"5-3", 2, "--pages: '5-3' runs backwards (say e.g. 1-3,5,8-)"},
      {"0", 2, "--pages: '0' is not a page number from 1"},
      {"1;2", 2, "--pages: '1;2' is not a page number from 1"},
  };
  for (const Case& c : cases) {
    const std::string directory = TemporaryPath("");
    const Command command =
        Kxprint("--pages " + Quote(c.ranges) + " " + Quote(TwoPages(directory)) + " -o " +
                Quote(directory + "out.pwg"));
    EXPECT_EQ(command.status, c.status) << c.ranges;
    EXPECT_TRUE(command.errors.starts_with("kxprint: ")) << command.errors;
    EXPECT_NE(command.errors.find(c.message), std::string::npos) << command.errors;
    // Exactly one newline means the error is a single line.
    EXPECT_EQ(std::count(command.errors.begin(), command.errors.end(), '\n'), 1) << command.errors;
    EXPECT_EQ(FilesIn(directory), std::vector<std::string>{"in.xps"}) << c.ranges;
  }
}

}  // namespace
}  // namespace kx::test
