/*
 * Keeps an INI file as a vector of its lines without their line ends. Load splits the file's bytes
 * into those lines, and Save joins them again with '\n'. Each query or edit scans the lines anew.
 * FindSection gives the span from a matching header up to the next header, and FindKey, Section,
 * Value, Set and the removals all work inside that span, so only the first section of a name
 * counts. Edits change lines_ in memory only until Save, which writes a sibling temporary file and
 * renames it over the target. Views returned by Section and Value point into lines_ and are valid
 * only until lines_ changes.
 */
#include "profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "file_path.h"
#include "winerror.h"

namespace kx {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only space, tab and CR count as blanks. An empty or all-blank input gives an empty view, and " a
// b\t" gives "a b".
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Folds ASCII only. Bytes of multibyte UTF-8 sequences pass unchanged, so non-ASCII letters must
// match exactly.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionHeader(std::string_view line) {
  // "  [ Main ] x" gives "Main", and a header with no ']' takes the rest of the line, so "[Main"
  // also gives "Main".
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  return Trim(line.substr(0, line.find(']')));
}

// Blank lines count as comments here, so Section and FindKey skip them.
bool IsComment(std::string_view trimmed) { return trimmed.empty() || trimmed.front() == ';'; }

// Splits at the first '=': "a=b=c" gives key "a" and value "b=c", and "k = 'x y' " gives key "k"
// and value "x y". Unmatched quotes such as "\"x'" are kept. A line with no '=' gives its whole
// trimmed text as the key, with hasValue false.
ProfileEntry ParseEntry(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {trimmed, {}, false};
  std::string_view value = Trim(trimmed.substr(equals + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return {Trim(trimmed.substr(0, equals)), value, true};
}

std::string EntryLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

// A NUL byte is refused along with CR and LF.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos ||
         text.find('\0') != std::string_view::npos;
}

DWORD LastErrno() { return Win32ErrorFromErrno(errno); }

// write may take fewer bytes than asked, so it loops on the rest. It retries on EINTR and returns
// false with errno set on any other error.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A new, exclusive file beside path; mode before the umask as for a new file.
int CreateSibling(const std::string& path, std::string& name) {
  // The atomic counter gives concurrent callers distinct suffixes and the pid separates processes,
  // e.g. "a.ini.1234.0.tmp". O_EXCL fails on any existing name. The function returns on success or
  // on any error but EEXIST, and after 100 collisions it reports EEXIST.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", static_cast<int>(::getpid()),
                  counter.fetch_add(1));
    name = path + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

// Resets first, so any failure leaves an empty profile with exists() false.
DWORD ProfileFile::Load(const std::string& path) {
  lines_.clear();
  exists_ = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file is not an error: the profile stays empty.
  if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : LastErrno();
  std::string bytes;
  char chunk[8192];
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = LastErrno();
      break;
    }
    if (got == 0) break;
    // Checked before appending, so the buffer never grows past kMaxProfileFileBytes.
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxProfileFileBytes) {
      error = ERROR_FILE_TOO_LARGE;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (error != ERROR_SUCCESS) return error;
  std::string_view rest(bytes);
  // The mark is skipped only at the very start, and Save does not write it back.
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  while (!rest.empty()) {
    // "a\r\nb" gives "a", "b". A final "\n" adds no empty line, but "a\n\n" gives "a", "".
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Measured before the CR is dropped, so a CRLF line's limit includes the CR. Failing here also
    // clears lines already split.
    if (line.size() > kMaxProfileLineBytes) {
      lines_.clear();
      return ERROR_INVALID_DATA;
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines_.emplace_back(line);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  exists_ = true;
  return ERROR_SUCCESS;
}

std::vector<std::string_view> ProfileFile::SectionNames() const {
  std::vector<std::string_view> names;
  for (const std::string& line : lines_)
    if (auto name = SectionHeader(line)) names.push_back(*name);
  return names;
}

// Comparison ignores ASCII case. The span runs to the next header or the end of the file, so
// trailing blanks and comments belong to the section.
std::optional<ProfileFile::Range> ProfileFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionHeader(lines_[i]);
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionHeader(lines_[end])) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> ProfileFile::FindKey(const Range& range, std::string_view key) const {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    // A line without '=' can still match through its whole text, which ParseEntry gives as the
    // key.
    if (IsComment(Trim(lines_[i]))) continue;
    if (SameName(ParseEntry(lines_[i]).key, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::vector<ProfileEntry>> ProfileFile::Section(std::string_view section) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  std::vector<ProfileEntry> entries;
  for (std::size_t i = range->header + 1; i < range->end; ++i)
    if (!IsComment(Trim(lines_[i]))) entries.push_back(ParseEntry(lines_[i]));
  return entries;
}

std::optional<std::string_view> ProfileFile::Value(std::string_view section,
                                                   std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto line = FindKey(*range, key);
  if (!line) return std::nullopt;
  return ParseEntry(lines_[*line]).value;
}

// A new section goes at the end, after an added blank line unless the file is empty or its last
// line is already blank.
void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const auto range = FindSection(section);
  if (!range) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(EntryLine(key, value));
    return;
  }
  if (const auto line = FindKey(*range, key)) {
    // The whole line is rewritten as key=value, dropping its old spacing and quotes.
    lines_[*line] = EntryLine(key, value);
    return;
  }
  // After the section's last non-blank line, so a blank line before the next section stays.
  std::size_t at = range->end;
  while (at > range->header + 1 && Trim(lines_[at - 1]).empty()) --at;
  // With lines "[a]", "x=1", "", "[b]" the range is {0,4}, at steps back from 4 to 3 past the
  // blank, and y=2 lands between x=1 and the blank.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), EntryLine(key, value));
}

// Removes only the first matching line; a later duplicate key then becomes the one that is read.
void ProfileFile::RemoveKey(std::string_view section, std::string_view key) {
  const auto range = FindSection(section);
  if (!range) return;
  if (const auto line = FindKey(*range, key))
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
}

// Erases the header through the line before the next header, including its comments and blanks. A
// later section of the same name stays.
void ProfileFile::RemoveSection(std::string_view section) {
  const auto range = FindSection(section);
  if (!range) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

DWORD ProfileFile::Save(const std::string& path) const {
  std::string bytes;
  for (const std::string& line : lines_) {
    if (line.size() > kMaxProfileLineBytes) return ERROR_INVALID_PARAMETER;
    bytes += line;
    bytes += '\n';
  }
  if (bytes.size() > kMaxProfileFileBytes) return ERROR_FILE_TOO_LARGE;

  struct stat existing {};
  // lstat reports a symbolic link as itself, so the S_ISREG test refuses it instead of following
  // it.
  const bool replacing = ::lstat(path.c_str(), &existing) == 0;
  if (!replacing && errno != ENOENT) return LastErrno();
  if (replacing && !S_ISREG(existing.st_mode)) return ERROR_ACCESS_DENIED;

  std::string temporary;
  const int fd = CreateSibling(path, temporary);
  if (fd < 0) return LastErrno();
  // An existing file's permission bits, set-id bits included, are copied. A new file keeps 0666
  // less the umask. fsync runs before the rename, so the renamed file holds the data.
  bool written = (!replacing || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
                 WriteAll(fd, bytes) && ::fsync(fd) == 0;
  DWORD error = written ? ERROR_SUCCESS : LastErrno();
  // A close error is reported only when nothing earlier failed.
  if (::close(fd) != 0 && error == ERROR_SUCCESS) error = LastErrno();
  if (error == ERROR_SUCCESS && ::rename(temporary.c_str(), path.c_str()) != 0) error = LastErrno();
  // On any failure the temporary file is removed and the target is left as it was.
  if (error != ERROR_SUCCESS) ::unlink(temporary.c_str());
  return error;
}

// "Main" and the empty name pass, while " Main" (untrimmed) and "a]b" fail.
bool ProfileFile::IsValidSectionName(std::string_view name) {
  return !HasLineBreak(name) && name.find(']') == std::string_view::npos && Trim(name) == name;
}

// A key must not start with '[' or ';', because the line would then read back as a header or a
// comment.
bool ProfileFile::IsValidKeyName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  return !HasLineBreak(name) && name.find('=') == std::string_view::npos && trimmed == name &&
         !trimmed.empty() && trimmed.front() != '[' && trimmed.front() != ';';
}

bool ProfileFile::IsValidValue(std::string_view value) { return !HasLineBreak(value); }

}  // namespace kx
