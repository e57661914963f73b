#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "file_path.h"
#include "kx/utf16.h"
#include "winbase.h"

namespace {

constexpr std::size_t kPrefixLength = 3;
// Room left in a MAX_PATH name for the separator, prefix, four hex digits, ".tmp" and the end.
constexpr std::size_t kNameRoom = 14;

std::u16string TempDirectory() {
  const char* variable = std::getenv("TMPDIR");
  std::u16string directory = kx::Utf8ToUtf16(variable && *variable ? variable : "/tmp");
  if (directory.back() != u'/') directory.push_back(u'/');
  return directory;
}

std::u16string Hex(UINT number) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  do {
    text.insert(text.begin(), kDigits[number & 0xF]);
    number >>= 4;
  } while (number != 0);
  return text;
}

// Creates the file only when it does not exist yet; private to the user, as temporary files are.
DWORD CreateNew(const std::u16string& name) {
  const int descriptor =
      open(kx::LinuxPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return kx::Win32ErrorFromErrno(errno);
  close(descriptor);
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  const std::u16string directory = TempDirectory();
  if (!lpBuffer || nBufferLength <= directory.size()) return directory.size() + 1;
  std::copy(directory.begin(), directory.end(), lpBuffer);
  lpBuffer[directory.size()] = u'\0';
  return directory.size();
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                      LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base(lpPathName);
  if (base.size() > MAX_PATH - kNameRoom) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (!base.empty() && base.back() != u'/' && base.back() != u'\\') base.push_back(u'/');
  if (lpPrefixString) base += std::u16string_view(lpPrefixString).substr(0, kPrefixLength);
  auto nameOf = [&](UINT number) { return base + Hex(number) + u".tmp"; };

  UINT number = uUnique & 0xFFFF;
  std::u16string name;
  if (uUnique != 0) {
    name = nameOf(number);
  } else {
    // Start from the clock and the process, as Windows does, and take the first free name.
    number = (GetTickCount() ^ static_cast<UINT>(getpid())) & 0xFFFF;
    DWORD error = ERROR_FILE_EXISTS;
    for (UINT tries = 0; tries < 0xFFFF && error == ERROR_FILE_EXISTS; ++tries) {
      number = number % 0xFFFF + 1;  // 1..FFFF: 0 means failure
      name = nameOf(number);
      error = CreateNew(name);
    }
    if (error != ERROR_SUCCESS) {
      SetLastError(error);
      return 0;
    }
  }
  std::copy(name.begin(), name.end(), lpTempFileName);
  lpTempFileName[name.size()] = u'\0';
  return uUnique != 0 ? uUnique : number;
}

}  // extern "C"
