/*
 * Checks how OutputFile puts content written to its temporary path onto the destination at Commit.
 * A symbolic link, even a dangling one, is followed to its target. A FIFO is written into rather
 * than replaced, and a directory is refused when the object is constructed. The Commit helper
 * shows the order the class needs: construct it on the destination, write to TemporaryPath(), then
 * call Commit(). Every fixture is built in the directory that holds the test's temporary paths.
 */
#include "output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "package_builder.h"
#include "package_error.h"

namespace kx::pipeline {
namespace {

// Reads the whole file as bytes. A path that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Commit(const std::string& path, const std::string& content) {
  OutputFile output(path);
  std::ofstream(output.TemporaryPath(), std::ios::binary) << content;
  output.Commit();
}

std::string Directory() {
  // Keeps a throwaway temporary path up to and including its last slash, so callers can append
  // bare file names.
  const std::string marker = test::TemporaryPath("marker");
  return marker.substr(0, marker.rfind('/') + 1);
}

bool IsLink(const std::string& path) {
  struct stat status {};
  // lstat examines the link itself rather than its target. A failed call counts as not a link.
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A symbolic link is written through, a dangling one too; the link stays a link.
TEST(OutputFile, WritesThroughSymbolicLinksToTheirTargets) {
  const std::string directory = Directory();
  std::ofstream(directory + "real.xps") << "old";
  // The relative target "real.xps" resolves against the link's own directory.
  ASSERT_EQ(symlink("real.xps", (directory + "link.xps").c_str()), 0);
  Commit(directory + "link.xps", "new");
  EXPECT_TRUE(IsLink(directory + "link.xps"));
  EXPECT_EQ(Slurp(directory + "real.xps"), "new");

  // later.xps does not exist yet, so the link dangles and the commit has to create its target.
  ASSERT_EQ(symlink((directory + "later.xps").c_str(), (directory + "dangling.xps").c_str()), 0);
  Commit(directory + "dangling.xps", "made");
  EXPECT_TRUE(IsLink(directory + "dangling.xps"));
  EXPECT_EQ(Slurp(directory + "later.xps"), "made");
}

// A FIFO is written to, not replaced; a directory is refused with one line and left alone.
TEST(OutputFile, WritesIntoAFifoAndRefusesADirectory) {
  const std::string directory = Directory();
  const std::string fifo = directory + "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until a reader opens it, so the reader runs on its own thread
  // before Commit. join then waits until the reader has read to end of file.
  std::thread reader([&] { received = Slurp(fifo); });
  Commit(fifo, "through the pipe");
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  struct stat status {};
  ASSERT_EQ(stat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));

  const std::string folder = directory + "folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  try {
    // The directory is refused as soon as OutputFile is constructed, so nothing is written before
    // the error.
    OutputFile output(folder);
    ADD_FAILURE() << "a directory was accepted";
  } catch (const xps::PackageError& error) {
    EXPECT_EQ(error.message, folder + ": exists and is a directory, not a file to write");
  }
  ASSERT_EQ(stat(folder.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

}  // namespace
}  // namespace kx::pipeline
