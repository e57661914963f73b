// An INI (profile) file held as its lines, so that a rewrite keeps comments, order and the
// lines it does not touch. The file is UTF-8 (a leading byte-order mark is skipped); section and
// key names compare without regard to ASCII case; the first of duplicate sections or keys wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace kx {

// Bounds on what is read and written: a longer line or a larger file is refused.
inline constexpr std::size_t kMaxProfileLineBytes = 32 * 1024;
inline constexpr std::size_t kMaxProfileFileBytes = 1024 * 1024;

struct ProfileEntry {
  std::string_view key;    // trimmed; the whole line when it has no '='
  std::string_view value;  // trimmed, one pair of enclosing quotes removed
  bool hasValue = false;
};

class ProfileFile {
 public:
  // Reads path; a missing file is an empty profile with exists() false. Returns ERROR_SUCCESS
  // or the Win32 error (ERROR_FILE_TOO_LARGE, ERROR_INVALID_DATA for an overlong line).
  DWORD Load(const std::string& path);
  bool exists() const { return exists_; }

  std::vector<std::string_view> SectionNames() const;
  // The entries of the first section of that name, comments and blank lines left out; nullopt
  // when there is no such section.
  std::optional<std::vector<ProfileEntry>> Section(std::string_view section) const;
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // Changes in memory. Names and values must not hold line breaks, a key no '=', a section no
  // ']' (checked by IsValidName/IsValidValue before).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void RemoveKey(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  // Replaces the file at path by the current lines through a temporary file in the same
  // directory and a rename, keeping an existing file's mode. A path that is a symbolic link
  // or not a regular file is refused. Returns ERROR_SUCCESS or the Win32 error.
  DWORD Save(const std::string& path) const;

  static bool IsValidSectionName(std::string_view name);
  static bool IsValidKeyName(std::string_view name);
  static bool IsValidValue(std::string_view value);

 private:
  struct Range {
    std::size_t header;  // index of the "[name]" line
    std::size_t end;     // one past the section's last line
  };
  std::optional<Range> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const Range& range, std::string_view key) const;

  std::vector<std::string> lines_;
  bool exists_ = false;
};

}  // namespace kx
