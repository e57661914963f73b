// kxprint to printer data with the rip tests' fake maker libraries (their driver directory is
// KX_FAKE_DRIVER_DIR), or without any: how a job is cancelled, and what a missing library says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "package_builder.h"

extern char** environ;

namespace kx::test {
namespace {

// A 3000-page document without a font keeps the job running when SIGINT arrives. The test expects
// exit status 130, the shell convention of 128 plus SIGINT's number 2, and no output file. If the
// job finished before the signal, the status would not be 130.
TEST(PrinterData, CtrlCCancelsTheJobAndLeavesNoOutput) {
  XpsSpec spec;
  spec.pagesPerDocument = 3000;
  spec.withFont = false;
  const std::string input = TemporaryPath("long.xps");
  WriteZip(input, MakeXpsItems(spec));
  const std::string directory = TemporaryPath("out/");
  // The output gets a directory of its own, so the emptiness check at the end also catches any
  // file the job leaves beside the output.
  std::system(("mkdir -p '" + directory + "'").c_str());
  const std::string output = directory + "long.pwg";

  // Started directly, not through a shell: a shell without job control starts its background
  // commands with SIGINT ignored.
  ::setenv("KX_DRIVER_DIR", KX_FAKE_DRIVER_DIR, 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string errors = TemporaryPath("stderr.txt");
  // The child's stderr goes to a file, so its messages stay apart from the test's own output.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> arguments = {KXPRINT, input, "-o", output};
  std::vector<char*> argv;
  // argv points into the strings of `arguments`, which must stay alive until posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn passes the environ in force at this moment, so the child sees the KX_DRIVER_DIR
  // set just before. It is unset right after so later tests do not inherit it.
  ASSERT_EQ(posix_spawn(&pid, KXPRINT, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::unsetenv("KX_DRIVER_DIR");

  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_NE(access(output.c_str(), F_OK), 0);
  // ls -A also lists hidden files, and test -z succeeds only when the listing is empty.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + directory + "')\"").c_str()), 0)
      << "left in the output directory";
}

// With a driver directory that does not exist, kxprint must exit 1. The first line of stderr must
// name the library path it expected under that directory's "3" folder, and no output may be left.
TEST(PrinterData, WithoutTheMakersLibrariesOneLineSaysWhatIsMissing) {
  const std::string input = TemporaryPath("short.xps");
  WriteZip(input, MakeXpsItems());
  const std::string output = TemporaryPath("none.pwg");
  const std::string errors = TemporaryPath("stderr.txt");
  // The command runs through the shell so that the variable applies to this one command and stderr
  // can be redirected to the file.
  const int status = std::system(("KX_DRIVER_DIR=/nonexistent/driver '" KXPRINT "' '" + input +
                                  "' -o '" + output + "' 2>'" + errors + "'")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream file(errors);
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line,
            "kxprint: printer data needs the maker's libraries: "
            "/nonexistent/driver/3/kxprnctl.so is missing");
  EXPECT_NE(access(output.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace kx::test
