/*
 * Maps the Win32 file calls onto POSIX descriptors. CreateFileW turns the access mask and creation
 * disposition into open(2) flags, opens the translated path and registers a FileObject in the
 * kernel handle table. ReadFile looks that handle up again and reads from its descriptor, while
 * DeleteFileW works on the path alone. Each failure sets the last error from the errno mapping in
 * file_path.h.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "file_path.h"
#include "kernel_object.h"
#include "winbase.h"

namespace {

// Owns its descriptor: closing the handle destroys the object, and the destructor closes the
// descriptor.
class FileObject : public kx::KernelObject {
 public:
  FileObject(int descriptor, bool readable) : descriptor_(descriptor), readable_(readable) {}
  ~FileObject() override { close(descriptor_); }
  int descriptor() const { return descriptor_; }
  bool readable() const { return readable_; }

 private:
  int descriptor_;
  // False only for write-only opens, so ReadFile refuses a handle opened with GENERIC_WRITE alone.
  bool readable_;
};

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The open(2) flags of an access mask and a creation disposition; -1 when either is invalid.
int OpenFlags(DWORD access, DWORD disposition) {
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  // A mask with neither GENERIC_READ nor GENERIC_WRITE still opens read-only.
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW:
      return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
      return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING:
      return flags;
    case OPEN_ALWAYS:
      return flags | O_CREAT;
    case TRUNCATE_EXISTING:
      // Truncating needs write access, so TRUNCATE_EXISTING with GENERIC_READ alone is rejected as
      // invalid.
      return write ? flags | O_TRUNC : -1;
    default:
      return -1;
  }
}

}  // namespace

extern "C" {

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/) {
  const int flags = OpenFlags(dwDesiredAccess, dwCreationDisposition);
  if (!lpFileName || !*lpFileName || flags < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = kx::LinuxPath(lpFileName);
  struct stat before {};
  // Whether the file existed beforehand decides both the directory refusal and the
  // ERROR_ALREADY_EXISTS report below.
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Opened without blocking, so that a pipe without a peer cannot hold the call; reads then
  // block as usual.
  const int descriptor = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (descriptor < 0) {
    SetLastError(kx::Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  HANDLE handle =
      kx::RegisterHandle(std::make_unique<FileObject>(descriptor, (flags & O_ACCMODE) != O_WRONLY));
  const bool reportsExisting =
      dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Success still sets the last error: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS
  // found the file, otherwise ERROR_SUCCESS.
  SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  if (!lpNumberOfBytesRead || lpOverlapped || (!lpBuffer && nNumberOfBytesToRead > 0))
    return FailWith(ERROR_INVALID_PARAMETER);
  *lpNumberOfBytesRead = 0;
  auto* file = kx::HandleObject<FileObject>(hFile);
  if (!file) return FailWith(ERROR_INVALID_HANDLE);
  if (!file->readable()) return FailWith(ERROR_ACCESS_DENIED);
  auto* bytes = static_cast<char*>(lpBuffer);
  DWORD total = 0;
  // Reads until the full count is in or end of file, so short reads from a pipe are followed by
  // more reads; asking for 10 bytes with 4 left returns TRUE and 4.
  while (total < nNumberOfBytesToRead) {
    const ssize_t got = read(file->descriptor(), bytes + total, nNumberOfBytesToRead - total);
    // A signal interrupting read is retried rather than reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *lpNumberOfBytesRead = total;
      return FailWith(kx::Win32ErrorFromErrno(errno));
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  *lpNumberOfBytesRead = total;
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName || !*lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
  if (unlink(kx::LinuxPath(lpFileName).c_str()) != 0)
    return FailWith(kx::Win32ErrorFromErrno(errno));
  return TRUE;
}

}  // extern "C"
