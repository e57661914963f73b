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
#include "private_cups.h"
#include "pwg_pages.h"

namespace kx::test {
namespace {

using namespace std::chrono_literals;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Kxtopwg, ArgumentsOptionsAndExitStatus) {
  const std::string document = MakeColouredPages(2);
  const std::string text = TemporaryPath("notes.txt");
  std::ofstream(text) << "not a package\n";
  const std::string ppd = "PPD=" KX_SOURCE_DIR "/driver/cups/kexley.ppd ";
  const std::string fast = " 'printer-resolution=150dpi job-uuid=urn:uuid:1 time-at-creation=1' ";
  struct Case {
    std::string name;
    std::string command;  // after "kxtopwg"; environment before it
    int status;
    std::string says;  // a part of standard error
    std::size_t pages;
  } cases[] = {
      {"no arguments", "", 1, "Usage: kxtopwg job-id user title copies options [file]", 0},
      {"too few", "1 user title 1", 1, "Usage:", 0},
      {"too many", "1 user title 1 '' " + Quote(document) + " more", 1, "Usage:", 0},
      {"copies zero", "1 user title 0 '' " + Quote(document), 1, "ERROR: kxtopwg: copies", 0},
      {"copies a word", "1 user title two '' " + Quote(document), 1, "ERROR: kxtopwg: copies", 0},
      {"a bad value", "1 user title 1 number-up=3 " + Quote(document), 1,
       "ERROR: kxtopwg: option number-up: bad value '3' (accepted: 1 2 4 9 16 25)", 0},
      {"an unknown kx- option", "1 user title 1 kx-nonesuch=1 " + Quote(document), 1,
       "ERROR: kxtopwg: unknown option 'kx-nonesuch'", 0},
      {"no such file", "1 user title 1 '' /nonexistent/file.xps", 1, "ERROR: kxtopwg: ", 0},
      {"not XPS", "1 user title 1 '' " + Quote(text), 1, "ERROR: kxtopwg: ", 0},
      {"a file; CUPS' own options ignored", "1 user title 1" + fast + Quote(document), 0,
       "PAGE: total 2", 2},
      {"standard input", "1 user title 1" + fast + "<" + Quote(document), 0, "PAGE: total 2", 2},
      {"copies", "1 user title 3" + fast + Quote(document), 0, "PAGE: total 6", 6},
      {"four up", "1 user title 1 'number-up=4 printer-resolution=150dpi' " + Quote(document), 0,
       "PAGE: total 1", 1},
      {"the PPD's defaults and a PPD choice",
       "1 user title 1 'PageSize=Letter Resolution=150dpi' " + Quote(document), 0, "PAGE: total 2",
       2},
      {"an unreadable PPD", "1 user title 1 '' " + Quote(document), 1,
       "ERROR: kxtopwg: /nonexistent.ppd: cannot read the PPD", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string environment = c.name.find("PPD") == std::string::npos ? ""
                                    : c.name == "an unreadable PPD" ? "PPD=/nonexistent.ppd "
                                                                    : ppd;
    const std::string output = TemporaryPath("out.pwg");
    const std::string errors = TemporaryPath("errors.txt");
    const int raw = std::system((environment + Quote(KXTOPWG) + " " + c.command + " >" +
                                 Quote(output) + " 2>" + Quote(errors))
                                    .c_str());
    const std::string said = ReadText(errors);
    ASSERT_TRUE(WIFEXITED(raw)) << said;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    const std::vector<RasterPage> pages = ReadRaster(output);
    EXPECT_EQ(pages.size(), c.pages);
    if (c.status != 0) {
      EXPECT_EQ(ReadText(output), "") << "a failed job wrote something";
    }
    if (c.name.find("PPD's defaults") != std::string::npos && !pages.empty()) {
      EXPECT_EQ(pages[0].header.PageSize[0], 612u);  // the job's Letter over the PPD's A4
      EXPECT_EQ(pages[0].header.PageSize[1], 792u);
      EXPECT_EQ(pages[0].header.HWResolution[0], 150u);
    }
  }
}

// cupsd cancels a job with SIGTERM: the filter stops, writes nothing, and leaves no file behind,
// whether it was still reading the document or already running the job.
TEST(Kxtopwg, SigtermCancelsTheJob) {
  const std::string big = KX_FIXTURE_DIR "/office-word-33p-mixed-orientation.xps";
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
      setenv("TMPDIR", scratch.c_str(), 1);
      if (c.fromStandardInput)
        execl(KXTOPWG, KXTOPWG, "1", "user", "title", "1", "", nullptr);
      else
        execl(KXTOPWG, KXTOPWG, "1", "user", "title", "1", "", big.c_str(), nullptr);
      _exit(127);
    }
    close(input[0]);
    if (c.fromStandardInput) {
      const std::string bytes = ReadText(big).substr(0, 100000);
      ASSERT_EQ(write(input[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::this_thread::sleep_for(c.fromStandardInput ? 300ms : 1500ms);
    kill(filter, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (waitpid(filter, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    close(input[1]);
    if (waitpid(filter, &status, WNOHANG) == 0) {
      kill(filter, SIGKILL);
      waitpid(filter, &status, 0);
      FAIL() << "kxtopwg did not stop within 30 s of SIGTERM";
    }
    const std::string said = ReadText(errors);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("INFO: kxtopwg: the job was cancelled"), std::string::npos) << said;
    EXPECT_EQ(ReadText(output), "");
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "kxtopwg left files in its TMPDIR";
  }
}

}  // namespace
}  // namespace kx::test
