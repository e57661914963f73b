// Profile (INI) files: the text is UTF-16 at the interface and UTF-8 in the file.
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "file_path.h"
#include "kx/utf16.h"
#include "profile_file.h"
#include "winbase.h"

namespace {

// Serialises the read-modify-write of the callers in this process; a reader in another process
// sees either the old or the new file because each write replaces the file whole.
std::mutex profileMutex;

std::string Utf8(LPCWSTR text) { return kx::Utf16ToUtf8(text ? std::u16string_view(text) : u""); }

// Copies text, cut to fit, with its terminator. Returns the characters copied.
DWORD CopyString(std::u16string_view text, LPWSTR buffer, DWORD size) {
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.data(), copied, buffer);
  buffer[copied] = u'\0';
  return static_cast<DWORD>(copied);
}

// Copies items as zero-terminated strings followed by one more zero. When they do not fit, the
// list is cut and still ends with two zeros, and the result is size - 2.
DWORD CopyList(const std::vector<std::string>& items, LPWSTR buffer, DWORD size) {
  if (size < 2) {
    if (size == 1) buffer[0] = u'\0';
    return 0;
  }
  std::size_t at = 0;
  for (const std::string& item : items) {
    const std::u16string wide = kx::Utf8ToUtf16(item);
    if (at + wide.size() + 1 > size - 1) {
      const std::size_t fits = size - 2 - at;
      std::copy_n(wide.data(), fits, buffer + at);
      buffer[size - 2] = u'\0';
      buffer[size - 1] = u'\0';
      return size - 2;
    }
    std::copy(wide.begin(), wide.end(), buffer + at);
    at += wide.size();
    buffer[at++] = u'\0';
  }
  buffer[at] = u'\0';
  if (at == 0) buffer[1] = u'\0';  // an empty list still ends in two zeros
  return static_cast<DWORD>(at);
}

DWORD CopyDefault(LPCWSTR lpDefault, LPWSTR buffer, DWORD size) {
  std::u16string_view text = lpDefault ? std::u16string_view(lpDefault) : u"";
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return CopyString(text, buffer, size);
}

DWORD Load(LPCWSTR fileName, kx::ProfileFile* file) {
  std::lock_guard lock(profileMutex);
  return file->Load(kx::LinuxPath(fileName));
}

}  // namespace

extern "C" {

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                LPCWSTR lpFileName) {
  if (!lpAppName && !lpKeyName && !lpString) return TRUE;  // nothing cached to flush
  if (!lpAppName || !lpFileName || !*lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string section = Utf8(lpAppName);
  const std::string key = Utf8(lpKeyName);
  const std::string value = Utf8(lpString);
  if (!kx::ProfileFile::IsValidSectionName(section) ||
      (lpKeyName && !kx::ProfileFile::IsValidKeyName(key)) ||
      !kx::ProfileFile::IsValidValue(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = kx::LinuxPath(lpFileName);
  std::lock_guard lock(profileMutex);
  kx::ProfileFile file;
  DWORD error = file.Load(path);
  if (error == ERROR_SUCCESS) {
    if (!lpKeyName)
      file.RemoveSection(section);
    else if (!lpString)
      file.RemoveKey(section, key);
    else
      file.Set(section, key, value);
    error = file.Save(path);
  }
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                               LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  if (!lpReturnedString || nSize == 0 || !lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  kx::ProfileFile file;
  if (const DWORD error = Load(lpFileName, &file); error != ERROR_SUCCESS) {
    SetLastError(error);
    return CopyDefault(lpDefault, lpReturnedString, nSize);
  }
  if (!file.exists()) SetLastError(ERROR_FILE_NOT_FOUND);
  if (!lpAppName) {
    std::vector<std::string> names;
    for (std::string_view name : file.SectionNames()) names.emplace_back(name);
    return CopyList(names, lpReturnedString, nSize);
  }
  const std::string section = Utf8(lpAppName);
  if (!lpKeyName) {
    std::vector<std::string> keys;
    if (const auto entries = file.Section(section))
      for (const kx::ProfileEntry& entry : *entries) keys.emplace_back(entry.key);
    return CopyList(keys, lpReturnedString, nSize);
  }
  const auto value = file.Value(section, Utf8(lpKeyName));
  if (!value) {
    if (file.exists()) SetLastError(ERROR_NOT_FOUND);
    return CopyDefault(lpDefault, lpReturnedString, nSize);
  }
  return CopyString(kx::Utf8ToUtf16(*value), lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                LPCWSTR lpFileName) {
  if (!lpAppName || !lpReturnedString || nSize == 0 || !lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  kx::ProfileFile file;
  if (const DWORD error = Load(lpFileName, &file); error != ERROR_SUCCESS) {
    SetLastError(error);
    return CopyList({}, lpReturnedString, nSize);
  }
  std::vector<std::string> lines;
  if (const auto entries = file.Section(Utf8(lpAppName)))
    for (const kx::ProfileEntry& entry : *entries) {
      std::string line(entry.key);
      if (entry.hasValue) line.append("=").append(entry.value);
      lines.push_back(std::move(line));
    }
  else
    SetLastError(file.exists() ? ERROR_NOT_FOUND : ERROR_FILE_NOT_FOUND);
  return CopyList(lines, lpReturnedString, nSize);
}

}  // extern "C"
