/*
 * Chooses where the second pass goes and streams the listed PWG Raster files there as one stream.
 * ChooseOutput resolves the target, and CheckPwgFiles confirms each file's signature. SendToFile
 * or SendToQueue then hand Join a sink. Join copies every file's bytes after its four-byte
 * signature, emitting one signature in front unless an existing stream is being continued.
 */
#include "pwg_output.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace kx::assistant {
namespace {

constexpr char kSignature[4] = {'R', 'a', 'S', '2'};
constexpr std::size_t kChunk = 64 * 1024;

using Sink = std::function<bool(const char* bytes, std::size_t count)>;

// Formats the failing path with the text of the errno current at the call.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Copies each file's pages (everything after its signature) to sink, the signature first
// when withSignature.
std::string Join(const std::vector<std::string>& files, bool withSignature, const Sink& sink) {
  // Fails before any file is opened when the sink refuses the leading signature.
  if (withSignature && !sink(kSignature, sizeof kSignature)) return "cannot write the output";
  std::vector<char> buffer(kChunk);
  for (const std::string& file : files) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return SystemError(file);
    // Skips the file's own signature so its pages follow the single leading one. A file shorter
    // than the signature then reads as empty.
    if (::lseek(fd, sizeof kSignature, SEEK_SET) < 0) {
      ::close(fd);
      return SystemError(file);
    }
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      // A read interrupted by a signal is retried, not reported.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        ::close(fd);
        return SystemError(file);
      }
      if (got == 0) break;
      if (!sink(buffer.data(), static_cast<std::size_t>(got))) {
        ::close(fd);
        return "cannot write the output";
      }
    }
    ::close(fd);
  }
  return {};
}

// Loops over partial writes until every byte is out. Any error other than EINTR gives false.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// pread at offset 0 leaves the descriptor's offset untouched. A file shorter than four bytes
// counts as holding no stream.
bool HoldsPwgStream(int fd) {
  char start[sizeof kSignature];
  return ::pread(fd, start, sizeof start, 0) == static_cast<ssize_t>(sizeof start) &&
         std::memcmp(start, kSignature, sizeof start) == 0;
}

}  // namespace

OutputTarget ChooseOutput(const std::string& option) {
  std::string text = option;
  if (text.empty())
    if (const char* value = std::getenv("KXMD_OUTPUT")) text = value;
  // Strips the five-character prefix: "cups:office" gives the queue "office", and a bare "cups:"
  // gives a queue with an empty name.
  if (text.starts_with("cups:")) return {OutputTarget::Kind::Queue, text.substr(5)};
  if (!text.empty()) return {OutputTarget::Kind::File, text};
  // $PRINTER applies only when neither the option nor KXMD_OUTPUT gave any text. With nothing set,
  // the target's kind is None.
  if (const char* printer = std::getenv("PRINTER"); printer && *printer)
    return {OutputTarget::Kind::Queue, printer};
  return {};
}

std::string CheckPwgFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // O_NOFOLLOW makes a symbolic link as the last component fail to open, which is reported as an
    // error.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return SystemError(file);
    const bool pwg = HoldsPwgStream(fd);
    ::close(fd);
    if (!pwg) return file + ": not PWG Raster";
  }
  return {};
}

std::string SendToFile(const std::vector<std::string>& files, const std::string& path) {
  // O_APPEND puts every write at the end, and an existing file is never truncated.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return SystemError(path);
  struct stat st {};
  bool append = false;
  // The probe reopens the file through /proc/self/fd because fd is write-only. Only regular files
  // are probed, so a device or FIFO is never read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const int reader =
        ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    append = reader >= 0 && HoldsPwgStream(reader);
    if (reader >= 0) ::close(reader);
  }
  // A file that already starts with a stream gets no second signature, so the appended pages
  // continue that stream.
  std::string error = Join(files, !append, [fd](const char* bytes, std::size_t count) {
    return WriteAll(fd, bytes, count);
  });
  // A close error is reported only when the copy itself succeeded.
  if (::close(fd) != 0 && error.empty()) error = SystemError(path);
  return error;
}

std::string SendToQueue(const std::vector<std::string>& files, const std::string& queue) {
  // The job is created on the default CUPS connection with no job options. A job id of zero or
  // less means it was refused.
  const int job =
      cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), "Manual duplex: backs", 0, nullptr);
  if (job <= 0) return queue + ": " + cupsLastErrorString();
  // The final 1 marks this as the job's last document.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, "backs", "image/pwg-raster", 1) !=
      HTTP_STATUS_CONTINUE)
    return queue + ": " + cupsLastErrorString();
  std::string error = Join(files, true, [](const char* bytes, std::size_t count) {
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes, count) == HTTP_STATUS_CONTINUE;
  });
  // The document is finished even after a failed Join, and the first error is the one kept.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK && error.empty())
    error = queue + ": " + cupsLastErrorString();
  return error;
}

}  // namespace kx::assistant
