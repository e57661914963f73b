/*
 * Tests the profile string calls on INI files. Each test gets a fresh directory from mkdtemp
 * holding list.ini, writes through WritePrivateProfileStringW and reads through
 * GetPrivateProfileStringW and GetPrivateProfileSectionW. Each test compares the raw file bytes
 * with what the calls return. Read fills its buffer with '#' and keeps only the returned length,
 * and Joined turns the zeros between list entries into '|' so lists compare as plain text.
 * TearDown removes the whole directory together with anything a test left in it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kx/utf16.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

class ProfileStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "profile-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern holds the created directory name
    // afterwards. If it fails, the ASSERT ends SetUp.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    path = directory + "/list.ini";
    wide = kx::Utf8ToUtf16(path);
  }
  void TearDown() override { fs::remove_all(directory); }

  void WriteFile(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string ReadFile() const {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  BOOL Write(const char16_t* section, const char16_t* key, const char16_t* value) {
    return WritePrivateProfileStringW(section, key, value, wide.c_str());
  }
  std::u16string Read(const char16_t* section, const char16_t* key, DWORD size = 64,
                      const char16_t* fallback = u"none") {
    std::u16string buffer(size, u'#');
    const DWORD length =
        GetPrivateProfileStringW(section, key, fallback, buffer.data(), size, wide.c_str());
    return buffer.substr(0, length);
  }
  // The list as "a|b|" with its returned length.
  static std::u16string Joined(const std::u16string& buffer, DWORD length) {
    std::u16string text = buffer.substr(0, length);
    for (char16_t& c : text)
      if (c == u'\0') c = u'|';
    return text;
  }

  std::string directory;
  std::string path;
  std::u16string wide;
};

TEST_F(ProfileStrings, WritesKeysInOrderAndReadsThemBack) {
  ASSERT_TRUE(Write(u"FileList", u"1", u"/tmp/a b.pwg"));
  ASSERT_TRUE(Write(u"FileList", u"2", u"/tmp/\u00e4\u20ac.pwg"));
  ASSERT_TRUE(Write(u"Output", u"Target", u"queue"));
  ASSERT_TRUE(Write(u"filelist", u"3", u"c"));  // names compare without case
  ASSERT_TRUE(Write(u"FileList", u"1", u"a"));  // replaced in place

  // Writing to [filelist] went into the existing [FileList] and kept its first spelling. Sections
  // are separated by one blank line, and non-ASCII values are stored as UTF-8.
  EXPECT_EQ(ReadFile(),
            "[FileList]\n1=a\n2=/tmp/\xC3\xA4\xE2\x82\xAC.pwg\n3=c\n\n[Output]\nTarget=queue\n");
  EXPECT_EQ(Read(u"FILELIST", u"2"), u"/tmp/\u00e4\u20ac.pwg");
  EXPECT_EQ(Read(u"Output", u"target"), u"queue");
  SetLastError(ERROR_SUCCESS);
  // The fallback loses its trailing spaces. A missing key sets ERROR_NOT_FOUND even though the
  // default is returned.
  EXPECT_EQ(Read(u"Output", u"Missing", 64, u"fallback  "), u"fallback");
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);

  // A null value deletes one key and a null key deletes a whole section. The blank line that came
  // before [Output] stays behind.
  ASSERT_TRUE(Write(u"FileList", u"2", nullptr));
  ASSERT_TRUE(Write(u"Output", nullptr, nullptr));
  EXPECT_EQ(ReadFile(), "[FileList]\n1=a\n3=c\n\n");
}

TEST_F(ProfileStrings, ReadsFilesWrittenByOthersAndKeepsTheirOtherLines) {
  // Reads a byte order mark, CRLF line ends, padded brackets, a padded and quoted value, a comment
  // and a line without '='. The rewrite below drops the mark and the CRs but keeps every other
  // line as written.
  WriteFile(
      "\xEF\xBB\xBF; made by hand\r\n[ FileList ]\r\n  1 = \"/tmp/x.pwg\"  \r\n; note\r\n"
      "bare\r\n\r\n[Other]\r\nk=v");
  EXPECT_EQ(Read(u"FileList", u"1"), u"/tmp/x.pwg");

  std::u16string buffer(64, u'#');
  DWORD length = GetPrivateProfileSectionW(u"FileList", buffer.data(), 64, wide.c_str());
  // Returned lengths exclude the final zero, so adding 1 shows it. 1=/tmp/x.pwg (12) and bare (4),
  // each with its zero, make 18, and the 19th character is the closing zero. The comment is left
  // out, and bare appears both as an entry and as a key name.
  EXPECT_EQ(Joined(buffer, length + 1), u"1=/tmp/x.pwg|bare||");
  length = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer.data(), 64, wide.c_str());
  EXPECT_EQ(Joined(buffer, length + 1), u"FileList|Other||");
  length = GetPrivateProfileStringW(u"FileList", nullptr, u"", buffer.data(), 64, wide.c_str());
  EXPECT_EQ(Joined(buffer, length + 1), u"1|bare||");

  // The new key goes after the section's last line, ahead of the blank line that closes the
  // section.
  ASSERT_TRUE(Write(u"FileList", u"2", u"/tmp/y.pwg"));
  EXPECT_EQ(ReadFile(),
            "; made by hand\n[ FileList ]\n  1 = \"/tmp/x.pwg\"  \n; note\nbare\n2=/tmp/y.pwg\n\n"
            "[Other]\nk=v\n");
}

TEST_F(ProfileStrings, CutsWhatDoesNotFitAsWindowsDoes) {
  WriteFile("[S]\nkey=abcdef\nsecond=x\n");
  std::u16string buffer(16, u'#');
  // A value: cut, terminated, nSize - 1.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"key", u"", buffer.data(), 4, wide.c_str()), 3u);
  EXPECT_EQ(buffer.substr(0, 4), std::u16string(u"abc\0", 4));
  // A list: cut, ends in two zeros, nSize - 2.
  EXPECT_EQ(GetPrivateProfileSectionW(u"S", buffer.data(), 8, wide.c_str()), 6u);
  EXPECT_EQ(buffer.substr(0, 8), std::u16string(u"key=ab\0\0", 8));
  // With room for one character, a key list returns 0 and still writes a zero there.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, u"", buffer.data(), 1, wide.c_str()), 0u);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST_F(ProfileStrings, MissingFileOrSectionGivesTheDefaultAndAnEmptyList) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(Read(u"FileList", u"1"), u"none");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::u16string buffer(8, u'#');
  // A missing file gives an empty list of two zeros, and reading does not create the file.
  EXPECT_EQ(GetPrivateProfileSectionW(u"FileList", buffer.data(), 8, wide.c_str()), 0u);
  EXPECT_EQ(buffer.substr(0, 2), std::u16string(u"\0\0", 2));
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProfileStrings, RefusesOversizedFilesAndLinesAndNamesThatWouldBreakTheFile) {
  // A 32 KiB line makes the whole file unreadable as ERROR_INVALID_DATA, and the default is
  // returned.
  WriteFile("[S]\nk=" + std::string(32 * 1024, 'x') + "\n");
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(Read(u"S", u"k"), u"none");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_FALSE(Write(u"S", u"other", u"v"));  // an unreadable file is not rewritten
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

  // A file of over a mebibyte is refused as ERROR_FILE_TOO_LARGE, even though every line in it is
  // empty.
  WriteFile("[S]\n" + std::string(1024 * 1024, '\n'));
  EXPECT_EQ(Read(u"S", u"k"), u"none");
  EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);

  WriteFile("[S]\nk=v\n");
  const std::u16string longValue(32 * 1024, u'y');
  // Each write is too long or carries a newline, '=', ']', a leading '[', an empty name or no
  // section. Every one of them must fail with some error and leave the file byte for byte as it
  // was.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } refused[] = {
      {u"S", u"k", longValue.c_str()},
      {u"S", u"k", u"two\nlines"},
      {u"S", u"a=b", u"v"},
      {u"S]x", u"k", u"v"},
      {u"S", u"[T]", u"v"},
      {u"S", u"", u"v"},
      {nullptr, u"k", u"v"},
  };
  for (const Case& c : refused) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Write(c.section, c.key, c.value)) << kx::Utf16ToUtf8(c.key);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  }
  EXPECT_EQ(ReadFile(), "[S]\nk=v\n");
}

TEST_F(ProfileStrings, RewritesAtomicallyKeepingTheModeAndRefusesLinks) {
  WriteFile("[S]\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(Write(u"S", u"k", u"v"));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
  // Only list.ini remains in the directory, so no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);

  const std::string target = directory + "/target.ini";
  std::ofstream(target) << "[S]\n";
  fs::remove(path);
  fs::create_symlink(target, path);
  // When list.ini is a symbolic link, the write is refused as ERROR_ACCESS_DENIED and the link's
  // target keeps its content.
  EXPECT_FALSE(Write(u"S", u"k", u"v"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  std::ifstream file(target);
  std::string content((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(content, "[S]\n");
}

TEST_F(ProfileStrings, ReadsWindowsPathsWithBackslashes) {
  ASSERT_TRUE(Write(u"S", u"k", u"v"));
  std::u16string windowsPath = wide;
  // Slashes turned into backslashes still name the same file, and the one-character value is read.
  std::replace(windowsPath.begin(), windowsPath.end(), u'/', u'\\');
  std::u16string buffer(8, u'#');
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buffer.data(), 8, windowsPath.c_str()), 1u);
  EXPECT_EQ(buffer[0], u'v');
}

}  // namespace
