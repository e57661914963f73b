// The manual-duplex pieces of the rip filter on their own: the texts of the request, the list
// file, and StartManualDuplex starting a probe program beside the module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kx/utf16.h"
#include "list_file.h"
#include "manual_duplex_texts.h"
#include "module_directory.h"
#include "start_manual_duplex.h"
#include "winbase.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A directory of the test's own, only its user's, removed with what it holds.
struct PrivateDirectory {
  PrivateDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kxmdXXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the directory for its owner only.
    path = ::mkdtemp(pattern.data());
  }
  ~PrivateDirectory() { fs::remove_all(path); }
  // The UTF-16 form of a full path inside the directory, as ListFile takes and stores it.
  std::u16string Wide(const std::string& name) const { return Utf8ToUtf16((path / name).string()); }
  fs::path path;
};

std::u16string Setting(const std::u16string& file, const char16_t* key) {
  WCHAR value[MAX_PATH] = {};
  // Reads a key of the [FileList] section. A missing key gives the empty default.
  GetPrivateProfileStringW(u"FileList", key, u"", value, MAX_PATH, file.c_str());
  return value;
}

TEST(ManualDuplexTexts, CommandAndRequestTextsOfTheExample) {
  const std::u16string command = FormatCommandText(u"dup.exe", u"C:\\Temp\\kx12.tmp");
  // The number is the program name's length: "dup.exe" has 7 units, then one blank, the name, a
  // blank and the list path.
  EXPECT_EQ(command, u"7 dup.exe C:\\Temp\\kx12.tmp");
  EXPECT_EQ(FormatRequestText(command),
            u"<?xml version=\"1.0\" ?><asyncPrintUIRequest "
            u"xmlns=\"http://schemas.microsoft.com/2003/print/asyncui/v1/request\" "
            u"xmlns:myco=\"http://schemas.myco.example/asyncui\"><v1><requestOpen><customUI "
            u"dll=\"KXRIP.DLL\" entrypoint=\"StartManualDuplex\" bidi=\"false\">7 dup.exe "
            u"C:\\Temp\\kx12.tmp</customUI></requestOpen></v1></asyncPrintUIRequest>");
  // Without an assistant the name is empty; the text still says so.
  EXPECT_EQ(FormatCommandText(u"", u"/tmp/kx1.tmp"), u"0  /tmp/kx1.tmp");
}

TEST(ManualDuplexTexts, TheRequestEscapesItsTextAndIsNeverCut) {
  const auto escaped = FormatRequestText(u"3 a&b /tmp/<x>");
  ASSERT_TRUE(escaped);
  EXPECT_THAT(Utf16ToUtf8(*escaped), ::testing::HasSubstr(">3 a&amp;b /tmp/&lt;x&gt;</customUI>"));

  // room is what fits besides the fixed text, one unit short of kRequestTextUnits.
  const std::size_t room = kRequestTextUnits - 1 - (FormatRequestText(u"")->size());
  EXPECT_EQ(FormatRequestText(std::u16string(room, u'p'))->size(), kRequestTextUnits - 1);
  // One unit more than room gives no request at all rather than a shortened one.
  EXPECT_FALSE(FormatRequestText(std::u16string(room + 1, u'p')));
  // An ampersand takes five characters in the request.
  EXPECT_FALSE(FormatRequestText(std::u16string(room / 5 + 1, u'&')));
}

TEST(ManualDuplexCommand, ReadsOnlyWellFormedCommands) {
  // The leading number must equal the name's length exactly. "10" would take in the blank and the
  // path, and "3" would stop inside the name.
  const auto example = ParseManualDuplexCommand(u"7 dup.exe C:\\Temp\\kx12.tmp");
  ASSERT_TRUE(example);
  EXPECT_EQ(example->program, u"dup.exe");
  EXPECT_EQ(example->listFile, u"C:\\Temp\\kx12.tmp");
  // A path may hold blanks: everything after the name's blank is the path.
  EXPECT_EQ(ParseManualDuplexCommand(u"4 kxmd /tmp/my jobs/kx1.tmp")->listFile,
            u"/tmp/my jobs/kx1.tmp");

  // 260 units are refused both as a program name and, after a slash, as a list path.
  const std::u16string longName(260, u'n');
  const struct {
    const char* what;
    std::u16string text;
  } refused[] = {
      {"no blank", u"7dup.exeC:\\Temp\\kx12.tmp"},
      {"empty", u""},
      {"a number beyond the text", u"900 dup.exe /tmp/kx1.tmp"},
      {"a number reaching into the path", u"10 dup.exe /tmp/kx1.tmp"},
      {"a number too short", u"3 dup.exe /tmp/kx1.tmp"},
      {"a number that is none", u"x7 dup.exe /tmp/kx1.tmp"},
      {"a huge number", u"99999999999999999999 dup.exe /tmp/kx1.tmp"},
      {"a negative number", u"-7 dup.exe /tmp/kx1.tmp"},
      {"no program", u"0  /tmp/kx1.tmp"},
      {"no list file", u"7 dup.exe "},
      {"a slash in the program", u"10 ../dup.exe /tmp/kx1.tmp"},
      {"a backslash in the program", u"9 bin\\x.exe /tmp/kx1.tmp"},
      {"dots in the program", u"2 .. /tmp/kx1.tmp"},
      {"an absolute program", u"7 /bin/sh /tmp/kx1.tmp"},
      {"a program name too long", u"260 " + longName + u" /tmp/kx1.tmp"},
      {"a list path too long", u"4 kxmd /" + longName},
  };
  for (const auto& c : refused) EXPECT_FALSE(ParseManualDuplexCommand(c.text)) << c.what;
}

// StartManualDuplex starts a probe script placed beside the module (here the test program),
// which writes the arguments it got into a file.
class StartManualDuplexTest : public ::testing::Test {
 protected:
  // ModuleDirectory is the test program's directory and must end with a separator, since the probe
  // path is a plain concatenation. The pid keeps parallel runs apart.
  void SetUp() override {
    moduleDirectory = Utf16ToUtf8(ModuleDirectory());
    ASSERT_FALSE(moduleDirectory.empty());
    probeName = "kxmd-probe-" + std::to_string(::getpid());
    probe = moduleDirectory + probeName;
    // The script writes each argument followed by '|' into the private directory's "args" file.
    std::ofstream(probe) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << (dir.path / "args").string()
                         << "\"\n";
    // owner_all makes the script executable for its owner.
    fs::permissions(probe, fs::perms::owner_all);
    // de_DE is expected to come through as language 1031, the first argument. The earlier value is
    // kept for TearDown.
    if (const char* lang = std::getenv("LC_ALL")) savedLcAll = lang;
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  void TearDown() override {
    fs::remove(probe);
    if (savedLcAll.empty()) {
      ::unsetenv("LC_ALL");
    } else {
      ::setenv("LC_ALL", savedLcAll.c_str(), 1);
    }
  }

  std::string Arguments() const { return ReadText(dir.path / "args"); }

  PrivateDirectory dir;
  std::string moduleDirectory, probeName, probe, savedLcAll;
};

TEST_F(StartManualDuplexTest, StartsTheProgramBesideTheModuleWithLanguageAndListFile) {
  // The text is built by the same rule FormatCommandText follows: name length, blank, name, blank,
  // path.
  const std::u16string text =
      Utf8ToUtf16(std::to_string(probeName.size()) + " " + probeName + " C:\\Temp\\kx12.tmp");
  const WCHAR* result = StartManualDuplex(text.c_str());
  ASSERT_NE(result, nullptr);
  // The answer is an empty string, not null.
  EXPECT_EQ(std::u16string(result), u"");
  // Waited for: the program has written its arguments when the call returns.
  EXPECT_EQ(Arguments(), "1031|C:\\Temp\\kx12.tmp|");
}

TEST_F(StartManualDuplexTest, AMalformedTextStartsNothingAndStillAnswersTheEmptyString) {
  // The probe also lies one directory up, where ".." would reach it.
  const std::string above =
      fs::path(moduleDirectory).parent_path().parent_path().string() + "/" + probeName;
  fs::copy_file(probe, above, fs::copy_options::overwrite_existing);
  const std::string n = std::to_string(probeName.size());
  // The texts are: a name alone, a name with no list file, a "../" name with a matching length, a
  // length beyond the text, and the empty text.
  const std::u16string texts[] = {
      Utf8ToUtf16(probeName),  // no blank
      Utf8ToUtf16(n + " " + probeName),
      Utf8ToUtf16(std::to_string(probeName.size() + 3) + " ../" + probeName + " /tmp/kx1.tmp"),
      Utf8ToUtf16("999 " + probeName + " /tmp/kx1.tmp"),
      u"",
  };
  for (const std::u16string& text : texts) {
    const WCHAR* result = StartManualDuplex(text.c_str());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::u16string(result), u"");
  }
  // A null text also answers the empty string.
  EXPECT_EQ(std::u16string(StartManualDuplex(nullptr)), u"");
  fs::remove(above);
  // No "args" file means neither the probe beside the module nor the one above it was started.
  EXPECT_FALSE(fs::exists(dir.path / "args"));
}

TEST(ListFileTest, ThreePathsInOrderInTheFirstPathsDirectoryForItsUserOnly) {
  const PrivateDirectory dir;
  ListFile list;
  // A new list has no file until its first Add.
  EXPECT_FALSE(list.Exists());
  for (const char* name : {"back-3.pwg", "back-2.pwg", "back-1.pwg"}) {
    std::ofstream(dir.path / name) << "PWG";
    ASSERT_EQ(list.Add(dir.Wide(name)), S_OK);
  }

  ASSERT_TRUE(list.Exists());
  const fs::path file = Utf16ToUtf8(list.Name());
  // The file is made in the first added path's directory and named "kx", hexadecimal digits,
  // ".tmp".
  EXPECT_EQ(file.parent_path(), dir.path);
  EXPECT_THAT(file.filename().string(), ::testing::MatchesRegex("kx[0-9A-F]+\\.tmp"));
  EXPECT_EQ(list.Count(), 3u);
  // Keys count from 1 in the order the paths were added; key 4 is absent and reads as empty.
  EXPECT_EQ(Setting(list.Name(), u"1"), dir.Wide("back-3.pwg"));
  EXPECT_EQ(Setting(list.Name(), u"2"), dir.Wide("back-2.pwg"));
  EXPECT_EQ(Setting(list.Name(), u"3"), dir.Wide("back-1.pwg"));
  EXPECT_EQ(Setting(list.Name(), u"4"), u"");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Dropped without a request: the listed files go with it, nothing else in the directory.
  std::ofstream(dir.path / "other.pwg") << "PWG";
  // Delete removes the list file and every listed file, and only those.
  list.Delete();
  EXPECT_FALSE(list.Exists());
  EXPECT_FALSE(fs::exists(file));
  for (const char* name : {"back-3.pwg", "back-2.pwg", "back-1.pwg"})
    EXPECT_FALSE(fs::exists(dir.path / name)) << name;
  EXPECT_TRUE(fs::exists(dir.path / "other.pwg"));
}

TEST(ListFileTest, APathWithoutDirectoryPutsItInTheTemporaryDirectory) {
  const PrivateDirectory dir;
  const char* saved = std::getenv("TMPDIR");
  const std::string savedTmpdir = saved ? saved : "";
  ::setenv("TMPDIR", dir.path.c_str(), 1);
  ListFile list;
  const HRESULT hr = list.Add(u"back-1.pwg");
  // TMPDIR is restored before the first ASSERT, which would leave the test early with it still
  // changed.
  if (saved) {
    ::setenv("TMPDIR", savedTmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(fs::path(Utf16ToUtf8(list.Name())).parent_path(), dir.path);
  // The path is stored as given, without the temporary directory put in front.
  EXPECT_EQ(Setting(list.Name(), u"1"), u"back-1.pwg");
  list.Delete();
}

}  // namespace
}  // namespace kx
