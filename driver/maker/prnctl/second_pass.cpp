/*
 * Writes each back of a manual-duplex job as its own PWG Raster file, through a separate encoder
 * stream whose bytes TakeEncoded writes to the back's file descriptor. BeginBack, WriteRows and
 * EndBack come in that order, one back at a time. A turned back's rows are spooled during
 * WriteRows and replayed last to first, with pixels reversed, at EndBack. A failure in BeginBack,
 * BlankBack or EndBack deletes the file and sets failed_, after which no further back begins.
 */
#include "second_pass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "kx/utf16.h"

namespace kx::maker {
namespace {

// The rip filter keeps paths of at most 260 characters with the terminator.
constexpr std::size_t kMaxPath = 259;

// Loops over partial writes and retries interrupted ones.
bool WriteAll(int fd, const uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reverses the pixels of one row in place (a half turn with the rows taken last to first).
void ReverseRow(uint8_t* row, uint32_t width, uint32_t channels) {
  // Swaps pixels inwards from both ends: width 4 swaps 0 with 3 and 1 with 2; widths 0 and 1
  // change nothing.
  for (uint32_t left = 0, right = width; left + 1 < right; ++left, --right)
    std::swap_ranges(row + std::size_t{left} * channels, row + std::size_t{left + 1} * channels,
                     row + std::size_t{right - 1} * channels);
}

}  // namespace

void SecondPass::DropOpenBack() {
  if (stream_) Abandon();
}

bool SecondPass::MakeDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kxmd-XXXXXX";
  // mkdtemp replaces the X's in the string itself, so pattern becomes the directory's name.
  if (!::mkdtemp(pattern.data())) return false;  // mode 0700
  directory_ = pattern;
  return true;
}

bool SecondPass::BeginBack(const KxEncoderPage& page, bool turned, KxEncoderGeometry* geometry) {
  if (stream_ || failed_ || (directory_.empty() && !MakeDirectory())) return false;
  // sides_ is odd after a front, so sheet 1's back makes it 2 and is named back-0001.pwg, and
  // sheet 2's back is named back-0002.pwg.
  ++sides_;
  char name[32];
  std::snprintf(name, sizeof name, "/back-%04u.pwg", sides_ / 2);
  file_ = directory_ + name;
  // O_EXCL and O_NOFOLLOW refuse a name that already exists or is a symbolic link.
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  stream_ = encoder_.open(&SecondPass::TakeEncoded, this);
  KxEncoderPage back = page;
  // A half turn adds 2 to the orientation: landscape 1 becomes reverse landscape 3.
  if (turned) back.orientation = (back.orientation + 2) % 4;
  turned_ = turned;
  channels_ = static_cast<uint32_t>(back.channels);
  if (!stream_ || !encoder_.startPage(stream_, &back, geometry) ||
      (turned && !(spool_ = std::tmpfile()))) {
    Abandon();
    return false;
  }
  geometry_ = *geometry;
  return true;
}

bool SecondPass::WriteRows(const uint8_t* rows, uint32_t count) {
  if (!stream_ || failed_) return false;
  if (!turned_) return encoder_.writeRows(stream_, rows, count) && !failed_;
  // Turned rows are stored as they arrive; the encoder sees them only at EndBack.
  const std::size_t bytes = std::size_t{count} * geometry_.bytesPerLine;
  return std::fwrite(rows, 1, bytes, spool_) == bytes;
}

bool SecondPass::WriteTurnedRows() {
  std::vector<uint8_t> row(geometry_.bytesPerLine);
  // Reads rows bottom to top by seeking to y times the row length: height 3 reads rows 2, 1, 0.
  for (uint32_t y = geometry_.height; y-- > 0;) {
    if (::fseeko(spool_, static_cast<off_t>(y) * geometry_.bytesPerLine, SEEK_SET) != 0 ||
        std::fread(row.data(), 1, row.size(), spool_) != row.size())
      return false;
    ReverseRow(row.data(), geometry_.width, channels_);
    if (!encoder_.writeRows(stream_, row.data(), 1) || failed_) return false;
  }
  return true;
}

bool SecondPass::EndBack(std::u16string* path) {
  if (!stream_) return false;
  // The encoder stream, scratch file and descriptor are closed whether or not the back is
  // complete.
  const bool complete = (!turned_ || WriteTurnedRows()) && encoder_.endPage(stream_);
  const bool closed = encoder_.close(stream_);
  stream_ = nullptr;
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
  const bool written = ::close(fd_) == 0;
  fd_ = -1;
  std::string windowsPath = file_;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  *path = Utf8ToUtf16(windowsPath);
  // The path is returned even on failure; a failed back's file is deleted, and failed_ stops
  // further backs.
  if (complete && closed && written && !failed_ && path->size() <= kMaxPath) return true;
  ::unlink(file_.c_str());
  failed_ = true;
  return false;
}

bool SecondPass::BlankBack(std::u16string* path) {
  KxEncoderGeometry geometry{};
  // A blank back uses the last front's values and is never turned.
  if (!BeginBack(lastFront_, false, &geometry)) return false;
  // White paper: no ink in CMYK, full light in gray and RGB.
  const std::vector<uint8_t> row(geometry.bytesPerLine, lastFront_.channels == 4 ? 0 : 255);
  for (uint32_t y = 0; y < geometry.height; ++y)
    if (!WriteRows(row.data(), 1)) {
      Abandon();
      return false;
    }
  return EndBack(path);
}

void SecondPass::Abandon() {
  if (stream_) encoder_.close(stream_);
  stream_ = nullptr;
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(file_.c_str());
  failed_ = true;
}

int SecondPass::TakeEncoded(void* context, const uint8_t* bytes, std::size_t count) {
  auto* pass = static_cast<SecondPass*>(context);
  // Once failed, bytes are dropped and 0 is returned, so the encoder sees the failure.
  if (pass->failed_ || !WriteAll(pass->fd_, bytes, count)) pass->failed_ = true;
  return !pass->failed_;
}

}  // namespace kx::maker
