// kxtopwg as cupsd and cupsfilter call it: its arguments, standard input, the queue's PPD, exit
// statuses and messages, and SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "coloured_pages.h"
#include "package_builder.h"
#include "pwg_pages.h"

namespace kx::test {
namespace {

using namespace std::chrono_literals;

// Wraps text in single quotes for the shell command line.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The whole file as bytes; a file that does not exist gives an empty string, which the checks on
// output rely on.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The driver's PPD with Letter as the queue's default size.
std::string LetterPpd() {
  // The first occurrence of each default line gets its trailing "A4" swapped for "Letter"; both
  // lines must be in the PPD, or find gives npos and replace throws.
  std::string ppd = ReadText(KX_SOURCE_DIR "/driver/cups/kexley.ppd");
  for (const std::string keyword : {"*DefaultPageSize: A4", "*DefaultPageRegion: A4"})
    ppd.replace(ppd.find(keyword), keyword.size(),
                keyword.substr(0, keyword.size() - 2) + "Letter");
  const std::string path = TemporaryPath("letter.ppd");
  std::ofstream(path) << ppd;
  return path;
}

// Each case runs kxtopwg through the shell with its standard output and standard error sent to
// files, then checks the exit status, a part of the messages and the raster page count, and that a
// failed run wrote nothing.
TEST(Kxtopwg, ArgumentsOptionsAndExitStatus) {
  const std::string document = Quote(MakeColouredPages(2));
  const std::string text = TemporaryPath("notes.txt");
  std::ofstream(text) << "not a package\n";
  const std::string letterPpd = "PPD=" + Quote(LetterPpd()) + " ";
  // 150 dpi keeps the rasters small; the job-uuid and time-at-creation options are the ones CUPS
  // adds, which must be ignored.
  const std::string fast = " 'printer-resolution=150dpi job-uuid=urn:uuid:1 time-at-creation=1' ";
  struct Case {
    std::string name;
    std::string command;  // after "kxtopwg"
    int status;
    std::string says;  // a part of standard error
    std::size_t pages;
    std::string environment = {};  // before "kxtopwg"
    // 595 points for A4 and 612 for Letter.
    float width = 0;               // the pages' width in points; 0: not checked
  } cases[] = {
      {"no arguments", "", 1, "Usage: kxtopwg job-id user title copies options [file]", 0},
      {"too few", "1 user title 1", 1, "Usage:", 0},
      {"too many", "1 user title 1 '' " + document + " more", 1, "Usage:", 0},
      {"copies zero", "1 user title 0 '' " + document, 1, "ERROR: kxtopwg: copies", 0},
      {"copies a word", "1 user title two '' " + document, 1, "ERROR: kxtopwg: copies", 0},
      {"a bad value", "1 user title 1 number-up=3 " + document, 1,
       "ERROR: kxtopwg: option number-up: bad value '3' (accepted: 1 2 4 9 16 25)", 0},
      {"an unknown kx- option", "1 user title 1 kx-nonesuch=1 " + document, 1,
       "ERROR: kxtopwg: unknown option 'kx-nonesuch'", 0},
      {"no such file", "1 user title 1 '' /nonexistent/file.xps", 1, "ERROR: kxtopwg: ", 0},
      {"not XPS", "1 user title 1 '' " + Quote(text), 1, "ERROR: kxtopwg: ", 0},
      {"a file; CUPS' own options ignored", "1 user title 1" + fast + document, 0, "PAGE: total 2",
       2, "", 595},
      {"standard input", "1 user title 1" + fast + "<" + document, 0, "PAGE: total 2", 2},
      {"copies", "1 user title 3" + fast + document, 0, "PAGE: total 6", 6},
      {"page ranges", "1 user title 1 'page-ranges=2 printer-resolution=150dpi' " + document, 0,
       "PAGE: total 1", 1},
      {"four up", "1 user title 1 'number-up=4 printer-resolution=150dpi' " + document, 0,
       "PAGE: total 1", 1},
      {"the PPD's default size", "1 user title 1 Resolution=150dpi " + document, 0, "PAGE: total 2",
       2, letterPpd, 612},
      {"the job's size over the PPD's", "1 user title 1 'media=a4 Resolution=150dpi' " + document,
       0, "PAGE: total 2", 2, letterPpd, 595},
      {"an unreadable PPD", "1 user title 1 '' " + document, 1,
       "ERROR: kxtopwg: /nonexistent.ppd: cannot read the PPD", 0, "PPD=/nonexistent.ppd "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = TemporaryPath("out.pwg");
    const std::string errors = TemporaryPath("errors.txt");
    // An environment prefix such as "PPD='...' " sets the variable for that one command only.
    const int raw = std::system((c.environment + Quote(KXTOPWG) + " " + c.command + " >" +
                                 Quote(output) + " 2>" + Quote(errors))
                                    .c_str());
    const std::string said = ReadText(errors);
    // A run ended by a signal fails here before the status is read.
    ASSERT_TRUE(WIFEXITED(raw)) << said;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    const std::vector<RasterPage> pages = ReadRaster(output);
    EXPECT_EQ(pages.size(), c.pages);
    if (c.status != 0) {
      EXPECT_EQ(ReadText(output).size(), 0u) << "a failed job wrote something";
    }
    // Copies multiply the pages, e.g. 3 copies of 2 pages give 6; four up puts both pages on one
    // page.
    for (const RasterPage& page : pages) {
      if (c.width > 0) {
        EXPECT_NEAR(page.header.PageSize[0], c.width, 1.0);
      }
      EXPECT_EQ(page.header.HWResolution[0], 150u);
    }
  }
}

// Whether the job kxtopwg runs in `scratch` (its TMPDIR) has written some of its raster.
bool RasterBegun(const std::string& scratch) {
  // The error_code overloads make a missing scratch directory or a file removed during the walk
  // count as not begun, instead of throwing.
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch, error))
    if (entry.is_regular_file(error) &&
        entry.path().filename().string().find("document.pwg") != std::string::npos &&
        entry.file_size(error) > 0)
      return true;
  return false;
}

// cupsd cancels a job with SIGTERM: the filter stops, writes nothing, and leaves no file behind,
// whether it was still reading the document or already running the job.
TEST(Kxtopwg, SigtermCancelsTheJob) {
  const std::string big = KX_FIXTURE_DIR "/office-word-33p-mixed-orientation.xps";
  // The large fixture is optional; without it the test is skipped.
  if (access(big.c_str(), R_OK) != 0) GTEST_SKIP() << "no fixture " << big;
  struct Case {
    const char* name;
    bool fromStandardInput;  // held open: the filter is still spooling
  } cases[] = {{"spooling standard input", true}, {"running the job", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string temporary = TemporaryPath("");
    const std::string output = temporary + "out.pwg";
    const std::string errors = temporary + "errors.txt";
    const std::string scratch = temporary + "scratch";
    std::filesystem::create_directory(scratch);
    // A pipe for the filter's standard input; the parent holds the write end open, so in the
    // spooling case the filter is still waiting for more input when it is signalled.
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t filter = fork();
    if (filter == 0) {
      dup2(input[0], STDIN_FILENO);
      close(input[0]);
      close(input[1]);
      const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      // TMPDIR points at the scratch directory, so the files the job leaves there can be checked
      // afterwards.
      setenv("TMPDIR", scratch.c_str(), 1);
      if (c.fromStandardInput)
        execl(KXTOPWG, KXTOPWG, "1", "user", "title", "1", "", nullptr);
      else
        execl(KXTOPWG, KXTOPWG, "1", "user", "title", "1", "", big.c_str(), nullptr);
      // This line runs only if execl fails; _exit leaves the test process's state in the child
      // alone.
      _exit(127);
    }
    close(input[0]);
    if (c.fromStandardInput) {
      // Only the first 100000 bytes are sent, so the document is never complete and the filter
      // cannot get past spooling.
      const std::string bytes = ReadText(big).substr(0, 100000);
      ASSERT_EQ(write(input[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Spooling: the input so far has arrived. Running: the raster has begun to appear.
    if (c.fromStandardInput) {
      std::this_thread::sleep_for(300ms);
    } else {
      // `started` is the end of a 60 s limit: polling every 10 ms until the raster begins, and
      // signalling anyway if it never does.
      const auto started = std::chrono::steady_clock::now() + 60s;
      while (!RasterBegun(scratch) && std::chrono::steady_clock::now() < started)
        std::this_thread::sleep_for(10ms);
    }
    kill(filter, SIGTERM);
    int status = 0;
    // Polls every 20 ms for up to 30 s without blocking, so a filter that hangs cannot hang the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (waitpid(filter, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    // The write end stays open until after the wait, so the spooling case never sees end of input
    // before it is cancelled.
    close(input[1]);
    // A filter still running is killed and reaped, so it is neither left running nor left as a
    // zombie, before the test fails.
    if (waitpid(filter, &status, WNOHANG) == 0) {
      kill(filter, SIGKILL);
      waitpid(filter, &status, 0);
      FAIL() << "kxtopwg did not stop within 30 s of SIGTERM";
    }
    const std::string said = ReadText(errors);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    // A cancelled job exits with status 1, says it was cancelled, writes no raster and leaves the
    // scratch directory empty.
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("INFO: kxtopwg: the job was cancelled"), std::string::npos) << said;
    EXPECT_EQ(ReadText(output).size(), 0u) << "a cancelled job wrote something";
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "kxtopwg left files in its TMPDIR";
  }
}

}  // namespace
}  // namespace kx::test
