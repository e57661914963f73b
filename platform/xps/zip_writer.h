// ZipWriter: writes a ZIP archive entry by entry as the data arrives (minizip), so no entry is
// held in memory. One entry is open at a time. Failures throw PackageError naming the file
// and the entry. An archive destroyed before Close is left incomplete; its owner removes it.
// Entries carry the local time the writer was made, or 1980-01-01 00:00 when SOURCE_DATE_EPOCH
// asks for reproducible output; names that are not ASCII are flagged as UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kx::xps {

class ZipWriter {
 public:
  // Messages name the archive `shownAs` when given (a temporary file's final name).
  explicit ZipWriter(std::string path, std::string shownAs = {});
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // level: 0 stores the entry; 1 to 9 deflate; -1 the default deflate level.
  void OpenEntry(const std::string& itemName, int level);
  // The same, with the UTF-8 flag set or not as asked (a reader then takes the name as CP437).
  void OpenEntry(const std::string& itemName, int level, bool utf8Flag);
  void Write(std::span<const std::uint8_t> bytes);
  void CloseEntry();
  void Close();

 private:
  [[noreturn]] void Fail(const std::string& problem) const;

  std::string path_;
  std::string shown_;    // the name messages use
  void* zip_ = nullptr;  // minizip's zipFile
  std::string entry_;
  int date_[6] = {};  // second, minute, hour, day, month (0-11), year
};

}  // namespace kx::xps
