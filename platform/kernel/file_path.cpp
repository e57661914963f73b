/*
 * Converts UTF-16 file names to the UTF-8, slash-separated form the C library takes, and maps
 * errno values to Win32 error codes for the file calls.
 */
#include "file_path.h"

#include <algorithm>
#include <cerrno>

#include "kx/utf16.h"
#include "winbase.h"

namespace kx {

std::string LinuxPath(std::u16string_view path) {
  std::string converted = Utf16ToUtf8(path);
  std::replace(converted.begin(), converted.end(), '\\', '/');
  return converted;
}

// Any errno not listed becomes ERROR_GEN_FAILURE; EEXIST, as from an O_EXCL open, gives
// ERROR_FILE_EXISTS.
DWORD Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace kx
