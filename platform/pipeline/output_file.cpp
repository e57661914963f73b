/*
 * Reserves a temporary file for output and puts it in place only when Commit is called, so a
 * failed job leaves the destination as it was. For a regular or not yet existing path, the
 * temporary sits beside the final target and Commit renames it over that target. For a character
 * device or FIFO, it sits in TMPDIR (or /tmp) and Commit copies its bytes into the device. Any
 * other existing kind of path is refused at construction, and every failure throws a write-fault
 * PackageError whose text starts with the path as given.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "package_error.h"

namespace kx::pipeline {
namespace {

// Cap on symbolic links followed; past it the path fails as a loop.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
  xps::ThrowPackageError(xps::kWriteFault, path + ": " + problem);
}

[[noreturn]] void FailErrno(const std::string& path) { Fail(path, std::strerror(errno)); }

// Keeps the trailing slash: "/a/b.xps" gives "/a/", and a bare "b.xps" gives "", which puts the
// temporary in the current directory.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The path a not yet existing output is created at: a dangling link's final target.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat status {};
    // Stops at the first path that lstat cannot see or that is not a link.
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::vector<char> target(PATH_MAX + 1);
    // readlink writes no terminator and at most PATH_MAX bytes; only length bytes are used.
    const ssize_t length = readlink(current.c_str(), target.data(), PATH_MAX);
    if (length < 0) FailErrno(path);
    const std::string link(target.data(), static_cast<std::size_t>(length));
    // A relative target is read from the link's own directory: a link "out/x.xps" pointing to
    // "../y.xps" continues at "out/../y.xps".
    current = link.starts_with('/') ? link : DirectoryOf(current) + link;
  }
  Fail(path, "too many levels of symbolic links");
}

// Reached only for kinds other than regular file, character device and FIFO; stat has already
// followed links, so a link is never reported here.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string TemporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory && *directory ? directory : "/tmp") + "/";
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  struct stat status {};
  if (stat(path_.c_str(), &status) == 0) {
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
      stream_ = true;
      target_ = path_;
    } else if (!S_ISREG(status.st_mode)) {
      Fail(path_, "exists and is " + KindOf(status.st_mode) + ", not a file to write");
    } else {
      // The existing file's real path with links resolved, so the rename replaces that file and
      // leaves any link in front of it in place.
      char* real = realpath(path_.c_str(), nullptr);
      if (!real) FailErrno(path_);
      target_ = real;
      std::free(real);
    }
  } else {
    target_ = FollowLinks(path_);
  }

  // A device's directory is no place for a temporary file.
  const std::string directory = stream_ ? TemporaryDirectory() : DirectoryOf(target_);
  const std::string name = stream_ ? "kxprint" : target_.substr(DirectoryOf(target_).size());
  // E.g. target "/a/b.xps" gives "/a/.b.xps.XXXXXX". Keeping it in the target's own directory
  // keeps the rename in Commit within one file system.
  std::string pattern = directory + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = mkstemp(buffer.data());
  if (descriptor < 0) FailErrno(path_);
  // mkstemp makes the file private; the output gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  // Only the name is kept; writers open the temporary again by its path.
  close(descriptor);
  temporary_ = buffer.data();
}

OutputFile::~OutputFile() {
  // A stream's temporary was copied, not moved, so it is removed even after Commit.
  if (!committed_ || stream_) std::remove(temporary_.c_str());
}

void OutputFile::Commit() {
  if (stream_) {
    CopyIntoTarget();
  } else if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    FailErrno(path_);
  }
  // Set only after success: a throw leaves it false, and the destructor then removes the
  // temporary.
  committed_ = true;
}

void OutputFile::CopyIntoTarget() const {
  const int from = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) FailErrno(path_);
  // No O_CREAT or O_TRUNC, because the device or FIFO already exists.
  const int to = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) {
    // errno is saved across close so the message reports why open failed.
    const int error = errno;
    close(from);
    errno = error;
    FailErrno(path_);
  }
  char chunk[65536];
  ssize_t read_ = 0;
  int error = 0;
  // Reads until end of file; EINTR retries, and any other error ends both loops.
  while (error == 0 && (read_ = read(from, chunk, sizeof chunk)) != 0) {
    if (read_ < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    // Short writes resume from done until the whole chunk is out.
    for (ssize_t done = 0; done < read_ && error == 0;) {
      const ssize_t wrote = write(to, chunk + done, static_cast<std::size_t>(read_ - done));
      if (wrote < 0 && errno != EINTR) error = errno;
      if (wrote > 0) done += wrote;
    }
  }
  close(from);
  // A close failure is reported only if no earlier error was.
  if (close(to) != 0 && error == 0) error = errno;
  if (error != 0) {
    errno = error;
    FailErrno(path_);
  }
}

}  // namespace kx::pipeline
