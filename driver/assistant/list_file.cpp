/*
 * Reads a profile-format list file and turns its FileList section into the paths for the second
 * pass. The list path is first turned into a slash path and refused if it holds a ".." segment.
 * Its directory must belong to uid and be writable by nobody else, and the list file itself must
 * be a regular file of uid with mode exactly 0600. Entries must be keyed "1" to "N" with no gap.
 * Each one must name a file directly inside the list file's directory. The first problem stops
 * reading and is left in list.error.
 */
#include "list_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "kx/utf16.h"
#include "windows.h"

namespace kx::assistant {
namespace {

// Backslashes from Windows-style paths become slashes, so "C:\x\1.pwg" turns into "C:/x/1.pwg".
std::string LinuxPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool HasDotDot(std::string_view path) {
  // Loops up to and including size so the last segment is checked: "a/../b" yields "a", "..", "b"
  // and returns true, while "a/..b" does not.
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (path.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

// Refused unless a regular file of uid (not a link) that only uid may write.
std::string CheckOwnFile(const std::string& path, unsigned uid, bool exactMode) {
  struct stat st {};
  // lstat rather than stat, so a symbolic link is reported as a link instead of being followed.
  if (::lstat(path.c_str(), &st) != 0) return path + ": not found";
  if (S_ISLNK(st.st_mode)) return path + ": a symbolic link";
  if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
  if (st.st_uid != uid) return path + ": belongs to another user";
  // The list file must be exactly 0600, while listed files only need no group or other write bit,
  // so 0644 passes for a listed file but not for the list file.
  if (exactMode ? (st.st_mode & 07777) != 0600 : (st.st_mode & 022) != 0)
    return path + ": others may read or change it (mode must be 0600)";
  return {};
}

std::string CheckDirectory(const std::string& directory, unsigned uid) {
  struct stat st {};
  if (::lstat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return directory + ": not a directory";
  if (st.st_uid != uid || (st.st_mode & 022) != 0)
    return directory + ": others may change this directory";
  return {};
}

// The FileList entries by key, read once through the profile functions.
std::unordered_map<std::string, std::string> ReadSection(const std::string& path,
                                                         std::string* error) {
  std::unordered_map<std::string, std::string> entries;
  const std::u16string wide = Utf8ToUtf16(path);
  // A profile file holds at most 1 MiB: as many UTF-16 units are enough for its section.
  std::u16string buffer(1024 * 1024 + 2, u'\0');
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetPrivateProfileSectionW(u"FileList", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), wide.c_str());
  if (GetLastError() != ERROR_SUCCESS || length == 0) {
    *error = path + ": no readable FileList section";
    return entries;
  }
  std::u16string_view rest(buffer.data(), length);
  while (!rest.empty()) {
    const std::u16string_view line = rest.substr(0, rest.find(u'\0'));
    // Clamped so the last line, which may lack its terminating null within length, empties rest
    // instead of overrunning.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    // emplace keeps the first value when a key repeats; lines with no '=' are skipped.
    entries.emplace(Utf16ToUtf8(line.substr(0, equals)), Utf16ToUtf8(line.substr(equals + 1)));
  }
  return entries;
}

}  // namespace

ListedFiles ReadListFile(const std::string& listPath, unsigned uid) {
  ListedFiles list;
  list.listFile = LinuxPath(listPath);
  const std::size_t slash = list.listFile.rfind('/');
  // "list.ini" gives the directory "."; "/list.ini" finds the slash at 0 and gets "/" on the next
  // line instead of an empty string.
  list.directory = slash == std::string::npos ? "." : list.listFile.substr(0, slash);
  if (slash == 0) list.directory = "/";
  if (HasDotDot(list.listFile)) return list.error = list.listFile + ": \"..\" in the path", list;
  list.error = CheckDirectory(list.directory, uid);
  if (list.error.empty()) list.error = CheckOwnFile(list.listFile, uid, true);
  if (!list.error.empty()) return list;

  const auto entries = ReadSection(list.listFile, &list.error);
  if (!list.error.empty()) return list;
  // Checked before the key loop, which then needs every key from "1" to entries.size(); any extra
  // or non-numeric key shows up as a missing number.
  if (entries.size() > kMaxListedFiles) return list.error = "too many files listed", list;
  // With directory "/tmp/kx" the prefix is "/tmp/kx/", so "/tmp/kx/p1.pwg" leaves the name
  // "p1.pwg". A directory of "." requires entries to start with "./".
  const std::string prefix = list.directory == "/" ? "/" : list.directory + "/";
  for (std::size_t key = 1; key <= entries.size(); ++key) {
    const auto entry = entries.find(std::to_string(key));
    if (entry == entries.end()) return list.error = "key " + std::to_string(key) + " missing", list;
    const std::string file = LinuxPath(entry->second);
    const std::string_view name =
        std::string_view(file).substr(std::min(file.size(), prefix.size()));
    // Refuses files outside the directory, in a subfolder, the "." or ".." names, and the list
    // file itself, which Remove already deletes separately.
    if (!file.starts_with(prefix) || name.empty() || name.find('/') != std::string_view::npos ||
        name == "." || name == ".." || file == list.listFile)
      return list.error = file + ": not a file of the list file's directory", list;
    if (std::string problem = CheckOwnFile(file, uid, false); !problem.empty())
      return list.error = problem, list;
    list.files.push_back(file);
  }
  // A FileList whose only lines lack '=' reaches here with no files and is refused too.
  if (list.files.empty()) list.error = list.listFile + ": no files listed";
  return list;
}

}  // namespace kx::assistant
