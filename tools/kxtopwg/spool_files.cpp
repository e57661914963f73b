/*
 * Moves job data through files. SpoolInput copies standard input into a new file, checking a
 * cancel callback between reads. WriteCopies later sends a finished PWG Raster file to an output
 * descriptor once per copy. WriteAll and Fd handle partial writes and closing descriptors.
 */
#include "spool_files.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kx::kxtopwg {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kSyncBytes = 4;  // "RaS2"
constexpr int kCancelCheckMs = 100;

// Retries after EINTR and continues after partial writes. A failed or zero-byte write returns
// false.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

PrivateDirectory::PrivateDirectory() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp creates the directory with mode 0700.
  std::string name = std::string(base && *base ? base : "/tmp") + "/kxtopwg-XXXXXX";
  if (mkdtemp(name.data())) path_ = std::move(name);
}

PrivateDirectory::~PrivateDirectory() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string SpoolInput(int fd, const std::string& path, const std::function<bool()>& cancelled) {
  // O_EXCL makes the call fail if the file already exists.
  const Fd out(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.Get() < 0) return SystemError(path);
  std::vector<char> buffer(kChunk);
  std::uint64_t total = 0;
  for (;;) {
    if (cancelled()) return "cancelled";
    // A cancellation arrives on another thread; a read must not outwait it.
    pollfd ready{fd, POLLIN, 0};
    // Waits at most 100 ms, so cancelled() is checked at least that often while input is idle.
    const int polled = poll(&ready, 1, kCancelCheckMs);
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemError("standard input");
    if (got == 0) return {};
    total += static_cast<std::uint64_t>(got);
    // The limit is checked before writing, so the chunk that crosses 4 GiB is not written.
    if (total > kMaxSpoolBytes) return "standard input: the document is larger than 4 GiB";
    if (!WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(got)))
      return SystemError(path);
  }
}

std::string WriteCopies(const std::string& path, int fd, unsigned copies) {
  const Fd in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return SystemError(path);
  std::vector<char> buffer(kChunk);
  for (unsigned copy = 0; copy < copies; ++copy) {
    // The first copy starts at offset 0. Later copies skip the 4-byte sync word, so two copies
    // give the whole file followed by the file minus its first 4 bytes. Zero copies write nothing.
    if (lseek(in.Get(), copy == 0 ? 0 : kSyncBytes, SEEK_SET) < 0) return SystemError(path);
    for (;;) {
      const ssize_t got = read(in.Get(), buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return SystemError(path);
      if (got == 0) break;
      if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(got)))
        return SystemError("standard output");
    }
  }
  return {};
}

}  // namespace kx::kxtopwg
