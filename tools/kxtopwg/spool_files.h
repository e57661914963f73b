// The filter's files: the package needs seeking, so XPS arriving on standard input is spooled to
// a private file first; and the PWG Raster the job wrote is copied to standard output, once per
// copy, only after the job succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kx::kxtopwg {

// A directory of the filter's own (mode 0700) under $TMPDIR (cupsd's TempDir), else /tmp,
// removed with everything in it at the end.
class PrivateDirectory {
 public:
  PrivateDirectory();
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline constexpr std::uint64_t kMaxSpoolBytes = std::uint64_t{4} << 30;

// Copies `fd` to end of file into `path`; stops early when `cancelled` says so. Returns an error
// line, empty on success.
std::string SpoolInput(int fd, const std::string& path, const std::function<bool()>& cancelled);

// Writes the PWG Raster stream in `path` to `fd` `copies` times as one stream: the
// synchronisation word once, then the pages again for each copy. Returns an error line.
std::string WriteCopies(const std::string& path, int fd, unsigned copies);

}  // namespace kx::kxtopwg
