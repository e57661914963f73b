// The manual-duplex assistant: which list files it refuses, and the second pass it prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assistant.h"
#include "kx/utf16.h"
#include "windows.h"

namespace kx::assistant {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// mkdtemp replaces the X characters in place and creates the directory with mode 0700. The pattern
// therefore becomes the directory's path, or the expectation fails.
std::string MakeDirectory(const std::string& name) {
  std::string pattern = ::testing::TempDir() + name + "-XXXXXX";
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  return pattern;
}

// Turns slashes into backslashes so that paths reach the assistant in the form the Windows-side
// rip filter reports.
std::string Windows(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class Assistant : public ::testing::Test {
 public:  // the case tables prepare through the fixture
  // The output lives in a second directory, outside the list's directory, so it survives when the
  // assistant removes that directory. The environment variables are cleared so a value set by one
  // test, such as KXMD_OUTPUT, cannot leak into the next.
  void SetUp() override {
    directory = MakeDirectory("kxmd");
    elsewhere = MakeDirectory("kxmd-other");
    output = elsewhere + "/out.pwg";
    list = directory + "/kx1.tmp";
    ::unsetenv("KXMD_OUTPUT");
    ::unsetenv("KXMD_YES");
    ::unsetenv("PRINTER");
  }
  void TearDown() override {
    fs::remove_all(directory);
    fs::remove_all(elsewhere);
  }

  // Each back file starts with the PWG Raster sync word "RaS2", followed by the given page bytes.
  std::string Back(const std::string& name, const std::string& pages, mode_t mode = 0600) {
    const std::string path = directory + "/" + name;
    std::ofstream(path, std::ios::binary) << "RaS2" << pages;
    ::chmod(path.c_str(), mode);
    return path;
  }
  // The list file as the rip filter writes it: created private, then keys 1, 2, ...
  void List(const std::vector<std::string>& paths) {
    // The list is created empty and made private before WritePrivateProfileStringW adds the
    // FileList keys.
    std::ofstream(list).close();
    ::chmod(list.c_str(), 0600);
    int key = 0;
    for (const std::string& path : paths)
      ASSERT_TRUE(WritePrivateProfileStringW(u"FileList",
                                             Utf8ToUtf16(std::to_string(++key)).c_str(),
                                             Utf8ToUtf16(path).c_str(), Utf8ToUtf16(list).c_str()));
  }
  // Returns the assistant's exit status and keeps everything it printed in said.
  int Run(std::vector<std::string> arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    const int status = RunAssistant(arguments, in, out);
    said = out.str();
    return status;
  }

  std::string directory, elsewhere, output, list, said;
};

TEST_F(Assistant, RefusesListsThatCouldMakeItPrintOrDeleteOtherFiles) {
  struct Case {
    const char* what;
    std::function<void(Assistant&)> prepare;
  } cases[] = {
      {"a file outside the list's directory",
       [](Assistant& t) {
         const std::string outside = t.elsewhere + "/back-0001.pwg";
         std::ofstream(outside) << "RaS2p";
         ::chmod(outside.c_str(), 0600);
         t.List({t.Back("back-0001.pwg", "a"), outside});
       }},
      {"a path through \"..\"",
       [](Assistant& t) {
         t.Back("back-0001.pwg", "a");
         t.List(
             {t.directory + "/../" + fs::path(t.directory).filename().string() + "/back-0001.pwg"});
       }},
      {"a symbolic link",
       [](Assistant& t) {
         // The link points at the output, which does not exist yet, so writing through the link
         // would create it.
         fs::create_symlink(t.output, t.directory + "/back-0001.pwg");
         t.List({t.directory + "/back-0001.pwg"});
       }},
      {"the list file itself", [](Assistant& t) { t.List({t.list}); }},
      {"a file others may change",
       [](Assistant& t) { t.List({t.Back("back-0001.pwg", "a", 0666)}); }},
      {"a list others may read",
       [](Assistant& t) {
         t.List({t.Back("back-0001.pwg", "a")});
         ::chmod(t.list.c_str(), 0644);
       }},
      {"a directory others may write",
       [](Assistant& t) {
         t.List({t.Back("back-0001.pwg", "a")});
         ::chmod(t.directory.c_str(), 0777);
       }},
      {"a list that is a link",
       [](Assistant& t) {
         t.List({t.Back("back-0001.pwg", "a")});
         fs::rename(t.list, t.directory + "/real.tmp");
         fs::create_symlink(t.directory + "/real.tmp", t.list);
       }},
      {"a file that is not PWG Raster",
       [](Assistant& t) {
         const std::string path = t.Back("back-0001.pwg", "");
         // This overwrites the "RaS2" header that Back wrote.
         std::ofstream(path, std::ios::binary) << "%PDF";
         t.List({path});
       }},
      {"a gap in the keys",
       [](Assistant& t) {
         t.List({t.Back("back-0001.pwg", "a"), t.Back("back-0002.pwg", "b")});
         // Deleting key 1 leaves only key 2.
         WritePrivateProfileStringW(u"FileList", u"1", nullptr, Utf8ToUtf16(t.list).c_str());
       }},
      {"an empty list", [](Assistant& t) { t.List({}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rebuilds fresh directories because earlier cases change modes, rename files or add
    // links.
    TearDown();
    SetUp();
    c.prepare(*this);
    std::vector<fs::path> before;
    // Entries are listed beforehand to prove afterwards that none was deleted. symlink_status
    // counts a link even when its target is missing.
    for (const auto& entry : fs::directory_iterator(directory)) before.push_back(entry.path());
    // Exit status 3 means the list was refused.
    EXPECT_EQ(Run({"--yes", "--output", output, "1033", list}), 3) << said;
    EXPECT_NE(said.find("The second pass is not printed: "), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(output));
    for (const fs::path& path : before) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
  }
}

TEST_F(Assistant, PrintsTheBacksInListOrderAndLeavesNothingBehind) {
  struct Case {
    std::string existingOutput;  // "" none
    std::string expected;
  } cases[] = {
      {"", "RaS2<b1><b2><b3>"},
      {"RaS2<f1><f2>", "RaS2<f1><f2><b1><b2><b3>"},  // appended to the first pass's stream
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    if (!c.existingOutput.empty()) std::ofstream(output, std::ios::binary) << c.existingOutput;
    // Written in another order than listed: the keys decide. Windows paths as the rip filter
    // reports them.
    const std::string b3 = Back("back-0003.pwg", "<b3>");
    const std::string b1 = Back("back-0001.pwg", "<b1>");
    const std::string b2 = Back("back-0002.pwg", "<b2>");
    List({Windows(b1), Windows(b2), Windows(b3)});

    // The list path is given in Windows form too. Exit status 0 means the second pass was printed.
    EXPECT_EQ(Run({"--yes", "--output", output, "1033", Windows(list)}), 0) << said;
    EXPECT_EQ(ReadAll(output), c.expected);
    EXPECT_NE(said.find("Turn the printed stack over"), std::string::npos) << said;
    // Three backs make three sheets.
    EXPECT_NE(said.find("(3 sheets)"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(directory)) << "backs, list and directory are removed";
  }
}

TEST_F(Assistant, WaitsForEnterInTheUsersLanguageAndCancelsAtTheEndOfInput) {
  List({Back("back-0001.pwg", "<b1>")});
  ::setenv("KXMD_OUTPUT", output.c_str(), 1);
  // Without --yes the assistant waits, and the newline answers it. Language 1031 selects the
  // German text checked below.
  EXPECT_EQ(Run({"1031", list}, "\n"), 0) << said;
  EXPECT_NE(said.find("Drehen Sie den Stapel um"), std::string::npos) << said;
  EXPECT_NE(said.find("Eingabetaste"), std::string::npos) << said;
  EXPECT_EQ(ReadAll(output), "RaS2<b1>");

  // The first run removed the directory. It is recreated with mode 0700 so it passes the check on
  // directories others may write.
  fs::create_directory(directory);
  ::chmod(directory.c_str(), 0700);
  List({Back("back-0001.pwg", "<b1>")});
  // Empty input ends the input before Enter arrives: exit status 1 and nothing more appended,
  // though the directory is still removed.
  EXPECT_EQ(Run({"1033", list}, ""), 1) << said;
  EXPECT_NE(said.find("Cancelled"), std::string::npos) << said;
  EXPECT_EQ(ReadAll(output), "RaS2<b1>");  // nothing more printed
  EXPECT_FALSE(fs::exists(directory));
}

TEST_F(Assistant, WithoutAnOutputItPrintsNothingAndKeepsTheFiles) {
  List({Back("back-0001.pwg", "<b1>")});
  // No --output and no KXMD_OUTPUT gives status 2 and leaves the list in place. Missing arguments
  // print the usage text, also with status 2.
  EXPECT_EQ(Run({"--yes", "1033", list}), 2) << said;
  EXPECT_TRUE(fs::exists(list));
  EXPECT_EQ(Run({"--yes"}), 2);
  EXPECT_NE(said.find("usage"), std::string::npos);
}

// The program as StartManualDuplex starts it: "<langid> <list file>", with or without a program
// name in front, the list path possibly holding blanks.
TEST_F(Assistant, ProgramTakesTheCommandLineOfTheRipFilter) {
  for (const bool windowsStyle : {false, true}) {
    TearDown();
    SetUp();
    // The blank in the list's name tests how the command line is split.
    list = directory + "/kx 1.tmp";
    List({Back("back-0001.pwg", "<b1>")});
    // In the Windows style, exec -a makes "1033" the program's argv[0] and the unquoted list path
    // splits into two arguments at the blank. In the other style, a program name comes first and
    // the quoted Windows-form path stays one argument.
    const std::string command =
        std::string("KXMD_YES=1 KXMD_OUTPUT='") + output + "' " +
        (windowsStyle ? "bash -c 'exec -a 1033 \"$0\" \"$@\"' " : "") + "'" + KX_ASSISTANT + "' " +
        // split at the blank, as a command line split Windows' way
        (windowsStyle ? list : "1033 '" + Windows(list) + "'") + " 2>/dev/null";
    // std::system returns 0 only when the assistant exits with status 0.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadAll(output), "RaS2<b1>");
    EXPECT_FALSE(fs::exists(directory));
  }
}

}  // namespace
}  // namespace kx::assistant
