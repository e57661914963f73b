// The rip filter's small codes: output record framing, the page device codes, the converter's
// 8-bit text and the job description block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eight_bit_text.h"
#include "job_description.h"
#include "kx/utf16.h"
#include "media_size_settings.h"
#include "output_record_reader.h"
#include "page_device_codes.h"

namespace kx {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Builds one output record in the reader's framing: an 8-byte header with the type in byte 0,
// bytes 1 to 3 zero and the length little-endian in bytes 4 to 7, then the payload. For example,
// type 0 with "abc" gives 00 00 00 00 03 00 00 00 followed by "abc", 11 bytes. Passing length lets
// a header declare a size other than the payload's.
std::string Record(BYTE type, const std::string& payload, std::size_t length = std::string::npos) {
  if (length == std::string::npos) length = payload.size();
  std::string header(8, '\0');
  header[0] = static_cast<char>(type);
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(length >> (8 * i));
  return header + payload;
}

// Encodes the path as UTF-16 little-endian, low byte first, and appends a two-byte zero
// terminator, so u"A" becomes 41 00 00 00.
std::string PathPayload(std::u16string_view path) {
  std::string bytes;
  for (const char16_t unit : path) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes + std::string(2, '\0');
}

// Holds what the reader passed on: the size of each printer-data write, that data joined, and each
// path reported.
struct Written {
  std::vector<ULONG> sizes;
  std::string bytes;
  std::vector<std::u16string> paths;
};

// Uses a new reader for each list and feeds every string as its own Read call, so a record can
// straddle calls. Every call is expected to return S_OK.
Written ReadAll(const std::vector<std::string>& calls) {
  Written written;
  OutputRecordReader reader(
      [&](const BYTE* bytes, ULONG count) {
        written.sizes.push_back(count);
        written.bytes.append(reinterpret_cast<const char*>(bytes), count);
        return S_OK;
      },
      [&](std::u16string path) { written.paths.push_back(std::move(path)); });
  for (const std::string& call : calls)
    EXPECT_EQ(
        reader.Read(reinterpret_cast<const BYTE*>(call.data()), static_cast<DWORD>(call.size())),
        S_OK);
  return written;
}

TEST(OutputRecords, AreSplitIntoPrinterDataAndPaths) {
  // With its header this record is 108 bytes. Cut 40/40/28, the first call holds 8 header bytes
  // and 32 payload bytes, so the writes are 32, 40 and 28. Payload is passed on as it arrives
  // rather than held until the record is complete.
  const std::string hundred = Record(0, std::string(100, 'x'));
  // Cut after 13 bytes (8 header, 5 payload) in one case, so a path's payload must be gathered
  // across calls before the path is reported once.
  const std::string path = Record(1, PathPayload(u"C:\\Temp\\side2.prn"));
  struct Case {
    const char* what;
    std::vector<std::string> calls;
    std::vector<ULONG> sizes;
    std::string bytes;
    std::vector<std::u16string> paths;
  } cases[] = {
      {"two records in one call",
       {Record(0, "0123456789") + Record(0, "abc")},
       {10, 3},
       "0123456789abc",
       {}},
      {"a payload over three calls",
       {hundred.substr(0, 40), hundred.substr(40, 40), hundred.substr(80)},
       {32, 40, 28},
       std::string(100, 'x'),
       {}},
      {"five bytes where a header is due are dropped",
       {Record(0, "ab") + "12345", Record(0, "cd")},
       {2, 2},
       "abcd",
       {}},
      {"a path between printer data",
       {Record(0, "a") + path + Record(0, "b")},
       {1, 1},
       "ab",
       {u"C:\\Temp\\side2.prn"}},
      {"a path over two calls",
       {path.substr(0, 13), path.substr(13)},
       {},
       "",
       {u"C:\\Temp\\side2.prn"}},
      {"other types are skipped", {Record(7, "skip") + Record(0, "z")}, {1}, "z", {}},
      {"an empty record", {Record(0, "") + Record(0, "q")}, {1}, "q", {}},
      {"no bytes", {std::string()}, {}, "", {}},
  };
  // In the five-byte case the leftover bytes are too few for a header and are dropped at the end
  // of their call instead of being joined to the next call's header.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written written = ReadAll(c.calls);
    EXPECT_THAT(written.sizes, ElementsAreArray(c.sizes));
    EXPECT_EQ(written.bytes, c.bytes);
    EXPECT_THAT(written.paths, ElementsAreArray(c.paths));
  }
}

TEST(OutputRecords, APathIsCutAtItsTerminatorAnd260Characters) {
  const std::u16string longPath(300, u'p');
  const Written written =
      ReadAll({Record(1, PathPayload(u"A\0B")), Record(1, PathPayload(longPath))});
  // The 300-character path is reported as its first 260 characters.
  EXPECT_THAT(written.paths, ElementsAre(u"A", longPath.substr(0, 260)));
}

TEST(OutputRecords, AFailedWriteDoesNotStopTheLaterOnes) {
  int calls = 0;
  OutputRecordReader reader([&](const BYTE*, ULONG) { return ++calls == 1 ? E_FAIL : S_OK; },
                            nullptr);
  const std::string first = Record(0, "a") + Record(0, "b");
  // 18 bytes is two 9-byte records. Both writes are attempted, and the call reports S_OK even
  // though the first write failed.
  EXPECT_EQ(reader.Read(reinterpret_cast<const BYTE*>(first.data()), 18), S_OK);
  EXPECT_EQ(calls, 2);
  calls = 0;
  const std::string second = Record(0, "c");
  // calls was reset, so this call's only write is the failing one, and this time Read reports
  // E_FAIL.
  EXPECT_EQ(reader.Read(reinterpret_cast<const BYTE*>(second.data()), 9), E_FAIL);
}

TEST(PageDeviceCodes, FollowTheOrientationAndTheConfiguredRotations) {
  struct Case {
    int orientation, portrait, landscape, code;
  } cases[] = {
      {kPortrait, 0, 270, 2},        {kReversePortrait, 180, 270, 4}, {kPortrait, 90, 270, 3},
      {kPortrait, 45, 270, 2},       {kLandscape, 0, 270, 5},         {kReverseLandscape, 0, 90, 3},
      {kLandscape, 0, 180, 4},       {kLandscape, 0, 0, 2},           {kLandscape, 0, 45, 5},
      {kReverseLandscape, 90, 0, 2},
  };
  // In these rows a 45-degree setting, which is not a multiple of 90, gives the same code as
  // portrait 0 and as landscape 270.
  for (const Case& c : cases)
    EXPECT_EQ(RotationCode(c.orientation, c.portrait, c.landscape), c.code)
        << c.orientation << " " << c.portrait << " " << c.landscape;

  const int planes[][2] = {{1, 1}, {2, 3}, {3, 3}, {4, 4}, {0, 3}, {-1, 3}};
  // Only 1 and 4 map to themselves. 2, 3, 0 and -1 all give 3.
  for (const auto& p : planes) EXPECT_EQ(PlanesCode(p[0]), p[1]) << p[0];
}

TEST(EightBitText, KeepsLatin1AndEmptiesAnythingElse) {
  EightBitText text;
  EXPECT_STREQ(text.From(u"Path"), "Path");
  EXPECT_STREQ(text.From(u"caf\u00e9"), "caf\xe9");
  // A single character above 0xFF empties the whole result, not just that character.
  EXPECT_STREQ(text.From(u"\u65e5\u672c"), "");
  EXPECT_STREQ(text.From(u"ab\u20ac"), "");
  const std::u16string longText(2000, u'x');
  // Long text is not cut: all 2000 characters come through.
  EXPECT_EQ(std::string(text.From(longText)), std::string(2000, 'x'));
}

TEST(JobDescription, CarriesTheNamesAndTheJobAtTheirOffsets) {
  const std::u16string longName(300, u'n');
  const JobDescription block = MakeJobDescription(u"Kexley", longName, 0x01020304);
  EXPECT_EQ(block.size(), 1548u);
  // The first four bytes hold the block's own size little-endian: 0x0C + 6 × 256 = 1548.
  EXPECT_THAT(std::vector<BYTE>(block.begin(), block.begin() + 4), ElementsAre(0x0C, 6, 0, 0));
  EXPECT_EQ(block[4], 'K');
  EXPECT_EQ(block[5], 0);
  // The first name is UTF-16LE from offset 4, so "Kexley"'s sixth character 'y' sits at 4 + 2 × 5
  // = 14 and its terminator at 16.
  EXPECT_EQ(block[14], 'y');
  EXPECT_EQ(block[16], 0);
  // The second name starts at 516. Its 300 characters are cut to 255, so the last 'n' is unit 254
  // and unit 255 is the terminator.
  EXPECT_EQ(block[516 + 2 * 254], 'n');
  EXPECT_EQ(block[516 + 2 * 255], 0);  // cut to 255 characters, terminated
  // The job number 0x01020304 is stored little-endian at 1028, followed by the bytes 1, 0, 0, 0.
  EXPECT_THAT(std::vector<BYTE>(block.begin() + 1028, block.begin() + 1036),
              ElementsAre(4, 3, 2, 1, 1, 0, 0, 0));
  EXPECT_EQ(block[1036], 0);
}

}  // namespace
}  // namespace kx
