/*
 * Exercises the temporary-path, temporary-name and file-handle functions against a real directory.
 * The TempFiles fixture makes a fresh directory, and TempPath reads it back through GetTempPathW.
 * The tests cover size reporting for short buffers, the hexadecimal naming scheme, skipping names
 * already taken, and failures from over-long or missing directories. They also cover block reads
 * up to end of file, creation dispositions, and the error codes for bad handles and deletes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kx/utf16.h"
#include "temp_directory.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory that TMPDIR points to for the test.
class TempFiles : public ::testing::Test {
 protected:
  // The fixture directory as UTF-16, without a trailing separator.
  std::u16string Dir() const { return kx::Utf8ToUtf16(dir_.string()); }
  std::u16string TempPath() const {
    WCHAR buffer[MAX_PATH];
    // A zero count is a failure and fails the calling test. On success the path ends in a
    // separator.
    EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
    return buffer;
  }

  kx::test::TempDirectory temp_;
  // This binds to temp_, so it must stay declared after temp_, which is constructed first.
  const fs::path& dir_ = temp_.Path();
};

TEST_F(TempFiles, TempPathIsTmpDirWithASlashAndReportsTheSizeItNeeds) {
  const std::u16string expected = Dir() + u"/";
  WCHAR buffer[MAX_PATH];
  // On success the count excludes the terminator: for a directory /d the result is the length of
  // "/d/".
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  // Too small, even by the terminator only: the size with the terminator, nothing written.
  buffer[0] = u'x';
  EXPECT_EQ(GetTempPathW(static_cast<DWORD>(expected.size()), buffer), expected.size() + 1);
  EXPECT_EQ(buffer[0], u'x');

  // With TMPDIR unset the path falls back to /tmp/, five characters without the terminator.
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 5u);
  EXPECT_EQ(std::u16string(buffer), u"/tmp/");
}

TEST_F(TempFiles, SystemChosenNamesAreNewCreatedAndDistinct) {
  const std::u16string path = TempPath();
  WCHAR first[MAX_PATH];
  WCHAR second[MAX_PATH];
  // A unique value of 0 lets the function pick the number and create the file; the number it
  // returns identifies the name.
  const UINT one = GetTempFileNameW(path.c_str(), u"temp", 0, first);
  const UINT two = GetTempFileNameW(path.c_str(), u"temp", 0, second);
  ASSERT_NE(one, 0u);
  ASSERT_NE(two, 0u);
  // Two calls in a row must not reuse a number, since the first file still exists.
  EXPECT_NE(one, two);
  for (const WCHAR* name : {first, second}) {
    const std::string text = kx::Utf16ToUtf8(name);
    // Three prefix characters, the number in hexadecimal, ".tmp".
    EXPECT_TRUE(std::regex_match(text, std::regex(dir_.string() + "/tem[0-9A-F]{1,4}\\.tmp")))
        << text;
    // A system-chosen name is created on disk and is empty.
    ASSERT_TRUE(fs::exists(text)) << text;
    EXPECT_EQ(fs::file_size(text), 0u);
    // Only the user reads a temporary file.
    EXPECT_EQ(fs::status(text).permissions() & fs::perms::others_all, fs::perms::none);
  }
  // The returned number is the one in the name.
  std::ostringstream hex;
  // Formats the number the way the name encodes it, in uppercase hexadecimal without leading
  // zeros: 0x1A2B becomes 1A2B and 0x10 becomes 10.
  hex << std::uppercase << std::hex << one;
  // path already ends in a separator, so the prefix follows it directly.
  EXPECT_EQ(std::u16string(first), path + u"tem" + kx::Utf8ToUtf16(hex.str()) + u".tmp");
}

TEST_F(TempFiles, SystemChosenNamesSkipFilesThatExist) {
  // Fill the names around wherever the search starts: it must still find a free one.
  WCHAR name[MAX_PATH];
  std::vector<std::u16string> taken;
  // Each call creates its file, so every later call has to step past the names already taken.
  for (int i = 0; i < 50; ++i) {
    ASSERT_NE(GetTempFileNameW(Dir().c_str(), u"kx", 0, name), 0u);
    taken.emplace_back(name);
  }
  std::sort(taken.begin(), taken.end());
  // After sorting, std::unique returning end shows that no two of the 50 names are equal.
  EXPECT_EQ(std::unique(taken.begin(), taken.end()), taken.end());
}

TEST_F(TempFiles, AGivenNumberOnlyFormsTheName) {
  // unique is both the number passed in and the value expected back.
  struct Case {
    std::u16string path;
    const char16_t* prefix;
    UINT unique;
    std::u16string expected;
  } cases[] = {
      {u"/spool/", u"kx", 0x1A2B, u"/spool/kx1A2B.tmp"},
      {u"/spool", u"temp", 0x10, u"/spool/tem10.tmp"},  // separator added, prefix cut to 3
      {u"C:\\Spool\\", u"", 0xFFFF, u"C:\\Spool\\FFFF.tmp"},
      {u"/spool/", nullptr, 0x12345, u"/spool/2345.tmp"},  // low 16 bits only
  };
  for (const Case& c : cases) {
    WCHAR name[MAX_PATH];
    // The return echoes c.unique as passed, even 0x12345, whose name keeps only the low digits
    // 2345.
    EXPECT_EQ(GetTempFileNameW(c.path.c_str(), c.prefix, c.unique, name), c.unique);
    EXPECT_EQ(std::u16string(name), c.expected);
    // No file appears, which is why /spool and C:\Spool need not exist.
    EXPECT_FALSE(fs::exists(kx::Utf16ToUtf8(name)));
  }
}

TEST_F(TempFiles, NamesThatCannotBeMadeFail) {
  WCHAR name[MAX_PATH];
  // Longest directory that still leaves room for the name fits in MAX_PATH.
  const std::u16string longest(MAX_PATH - 14, u'd');
  // A given number only forms the name, so the directory of d characters need not exist.
  EXPECT_EQ(GetTempFileNameW(longest.c_str(), u"kx", 1, name), 1u);
  EXPECT_LT(std::u16string(name).size(), MAX_PATH);
  // One character more fails, even though the name it would form (at most MAX_PATH - 13 + 1 + 2 +
  // 4 + 4 = MAX_PATH - 2 characters) would still be shorter than MAX_PATH.
  const std::u16string tooLong(MAX_PATH - 13, u'd');
  EXPECT_EQ(GetTempFileNameW(tooLong.c_str(), u"kx", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);

  // With a system-chosen number the file must be created, so a missing directory makes the call
  // fail.
  const std::u16string missing = Dir() + u"/missing/";
  EXPECT_EQ(GetTempFileNameW(missing.c_str(), u"kx", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(TempFiles, AFileIsReadInBlocksUntilAShortOne) {
  const fs::path file = dir_ / "data.bin";
  std::string content(250000, '\0');
  // i * 7 truncated to a byte makes each byte depend on its position, so a block that is out of
  // order or repeated would not compare equal.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::ofstream(file, std::ios::binary) << content;

  const std::u16string name = kx::Utf8ToUtf16(file.string());
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  std::string read;
  std::vector<char> block(100000);
  std::vector<DWORD> counts;
  DWORD got = 0;
  // Reads stop at the first block shorter than the buffer. 250000 bytes read in 100000-byte blocks
  // give 100000, 100000, then 50000.
  do {
    ASSERT_TRUE(ReadFile(handle, block.data(), static_cast<DWORD>(block.size()), &got, nullptr));
    read.append(block.data(), got);
    counts.push_back(got);
  } while (got == block.size());
  EXPECT_EQ(counts, (std::vector<DWORD>{100000, 100000, 50000}));
  EXPECT_EQ(read, content);
  // At the end a read succeeds with nothing.
  ASSERT_TRUE(ReadFile(handle, block.data(), 10, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(handle));
}

TEST_F(TempFiles, OpeningFollowsTheCreationDisposition) {
  const fs::path existing = dir_ / "existing";
  std::ofstream(existing) << "abc";
  const std::u16string there = kx::Utf8ToUtf16(existing.string());
  const std::u16string absent = Dir() + u"/absent";
  // Backslashes separate directories too.
  std::u16string backslashed = there;
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  // Each row gives the expected outcome and last error. OPEN_ALWAYS on an existing file opens it
  // yet reports ERROR_ALREADY_EXISTS. TRUNCATE_EXISTING with read-only access, an unknown
  // disposition and an empty name each give ERROR_INVALID_PARAMETER.
  struct Case {
    std::u16string name;
    DWORD access;
    DWORD disposition;
    bool opens;
    DWORD error;
  } cases[] = {
      {there, GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
      {backslashed, GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
      {absent, GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {there, GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS},
      {there, GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {Dir(), GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED},  // a directory
      {there, GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER},
      {there, GENERIC_READ, 99, false, ERROR_INVALID_PARAMETER},
      {u"", GENERIC_READ, OPEN_EXISTING, false, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Setting a sentinel error first shows that each call set the last error itself, ERROR_SUCCESS
    // included.
    SetLastError(12345);
    HANDLE handle = CreateFileW(c.name.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(handle != INVALID_HANDLE_VALUE, c.opens) << kx::Utf16ToUtf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << kx::Utf16ToUtf8(c.name) << " " << c.disposition;
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  EXPECT_EQ(fs::file_size(existing), 3u);  // nothing above truncated it
}

TEST_F(TempFiles, BadHandlesAreRejectedNotFollowed) {
  const std::u16string name = Dir() + u"/out";
  HANDLE writeOnly = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
  char byte;
  DWORD got = 7;
  // got starts at 7, so the check below shows that a failed read resets the count to zero.
  EXPECT_FALSE(ReadFile(writeOnly, &byte, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(writeOnly));

  int notAHandle = 0;
  // Once closed, the handle is as bad as a pointer to an int, INVALID_HANDLE_VALUE or null:
  // reading and closing each fail with ERROR_INVALID_HANDLE.
  for (HANDLE bad : {writeOnly, static_cast<HANDLE>(&notAHandle), INVALID_HANDLE_VALUE,
                     static_cast<HANDLE>(nullptr)}) {
    EXPECT_FALSE(ReadFile(bad, &byte, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST_F(TempFiles, DeleteRemovesAFileOnce) {
  WCHAR name[MAX_PATH];
  ASSERT_NE(GetTempFileNameW(Dir().c_str(), u"del", 0, name), 0u);
  std::u16string backslashed(name);
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  // The backslashed form of the name reaches the same file.
  EXPECT_TRUE(DeleteFileW(backslashed.c_str()));
  EXPECT_FALSE(fs::exists(kx::Utf16ToUtf8(name)));
  // A second delete finds nothing to remove.
  EXPECT_FALSE(DeleteFileW(name));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(Dir().c_str()));  // a directory is no file
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
