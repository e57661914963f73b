/*
 * Writes a ZIP archive through minizip. The constructor creates the file and fixes one timestamp
 * for every entry. Each entry is then written by OpenEntry, any number of Write calls and
 * CloseEntry, and Close finishes the archive. Every error is thrown as a PackageError that names
 * the shown output and, through entry_, the entry being written. The destructor closes whatever is
 * still open without reporting errors.
 */
#include "zip_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "package_error.h"

namespace kx::xps {

namespace {

// General purpose flag bit 11: the name is UTF-8.
constexpr unsigned long kUtf8NameFlag = 1u << 11;

bool IsAscii(std::string_view text) {
  // Names with any byte of 0x80 or above are taken as UTF-8 and get flag bit 11; pure ASCII names
  // go without it.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ZipWriter::ZipWriter(std::string path, std::string shownAs)
    : path_(std::move(path)), shown_(shownAs.empty() ? path_ : std::move(shownAs)) {
  // The oldest date a ZIP entry can hold; 1980-01-00 (all zero) is no date at all.
  int date[6] = {0, 0, 0, 1, 0, 1980};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // When SOURCE_DATE_EPOCH is set, the local time is unavailable, or the year falls outside the
  // 1980 to 2107 range a ZIP date can hold, every entry gets the fixed date above.
  if (!std::getenv("SOURCE_DATE_EPOCH") && localtime_r(&now, &local) &&
      local.tm_year + 1900 >= 1980 && local.tm_year + 1900 <= 2107) {
    const int fields[6] = {local.tm_sec,  local.tm_min, local.tm_hour,
                           local.tm_mday, local.tm_mon, local.tm_year + 1900};
    std::copy(std::begin(fields), std::end(fields), date);
  }
  // The date is copied once, so every entry of the archive carries the same timestamp.
  std::copy(std::begin(date), std::end(date), date_);
  zip_ = zipOpen64(path_.c_str(), APPEND_STATUS_CREATE);
  // errno here is whatever the failed open left set.
  if (!zip_) ThrowPackageError(kWriteFault, shown_ + ": " + std::strerror(errno));
}

ZipWriter::~ZipWriter() {
  if (!zip_) return;
  // An entry left open, as after a failed write, is closed before the archive; neither result is
  // checked.
  if (!entry_.empty()) zipCloseFileInZip(zip_);
  zipClose(zip_, nullptr);
}

void ZipWriter::OpenEntry(const std::string& itemName, int level) {
  OpenEntry(itemName, level, !IsAscii(itemName));
}

void ZipWriter::OpenEntry(const std::string& itemName, int level, bool utf8Flag) {
  zip_fileinfo info{};
  info.tmz_date = {static_cast<unsigned>(date_[0]), static_cast<unsigned>(date_[1]),
                   static_cast<unsigned>(date_[2]), static_cast<unsigned>(date_[3]),
                   static_cast<unsigned>(date_[4]), static_cast<unsigned>(date_[5])};
  // Set before the open, so a failure message already names this entry.
  entry_ = itemName;
  // Entries of more than 4 GiB are not written, so no Zip64 fields: every reader opens them.
  const int status =
      zipOpenNewFileInZip4_64(zip_, itemName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              level == 0 ? 0 : Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 0, utf8Flag ? kUtf8NameFlag : 0, 0);
  if (status != ZIP_OK) Fail("cannot start the entry");
}

void ZipWriter::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // Each call writes at most 1 GiB, since the length minizip takes is an unsigned int; a 3 GiB
    // span, for example, takes three calls.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (zipWriteInFileInZip(zip_, bytes.data(), chunk) != ZIP_OK) Fail(std::strerror(errno));
    bytes = bytes.subspan(chunk);
  }
}

void ZipWriter::CloseEntry() {
  const int status = zipCloseFileInZip(zip_);
  if (status != ZIP_OK)
    Fail(status == ZIP_PARAMERROR ? "entry larger than 4 GiB" : "cannot finish the entry");
  entry_.clear();
}

void ZipWriter::Close() {
  // zip_ is cleared before closing, so the destructor will not close the archive a second time
  // even if this close fails.
  void* zip = zip_;
  zip_ = nullptr;
  if (zipClose(zip, nullptr) != ZIP_OK) Fail(std::strerror(errno));
}

void ZipWriter::Fail(const std::string& problem) const {
  // The message reads like "out.xps: /Documents/1/Pages/1.fpage: cannot start the entry", and
  // drops the entry part when no entry is open.
  ThrowPackageError(kWriteFault, shown_ + ": " + (entry_.empty() ? "" : entry_ + ": ") + problem);
}

}  // namespace kx::xps
