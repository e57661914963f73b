// Kernel services: process heap, last error, interlocked operations, tick count, modules.
#pragma once

#include "winerror.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
inline constexpr DWORD MAX_PATH = 260;

extern "C" {
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Milliseconds since an arbitrary start, wrapping after 49.7 days.
DWORD GetTickCount();

HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);

LONG InterlockedIncrement(LONG volatile* addend);
LONG InterlockedDecrement(LONG volatile* addend);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value);

// Modules are shared objects. LoadLibraryW maps a Windows file name to the shared object of the
// driver package (see platform/kernel/module_name.h); the handle is the object's load address,
// the same value its DllMain receives.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// A null module is the running program. Returns the length copied without the terminator;
// a buffer too small gets a cut, terminated path, the length nSize and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
// The directory LoadLibraryW searches first for a file name without a directory (then the
// loader's usual places); null or empty clears it. Backslashes may separate its components.
BOOL SetDllDirectoryW(LPCWSTR lpPathName);
}

// Local memory: fixed blocks of the process heap (the handle is the block's address).
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
using HLOCAL = HANDLE;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

extern "C" {
// Only LMEM_FIXED blocks; other flags give null and ERROR_INVALID_PARAMETER.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Returns null when freed.
HLOCAL LocalFree(HLOCAL hMem);
}

extern "C" {
// Time. Local time follows the C library's time zone rules (TZ) for the instant converted,
// daylight saving time included. A date outside 1601-30827 or a field out of range fails with
// ERROR_INVALID_PARAMETER.
void GetLocalTime(SYSTEMTIME* lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);
}

// Files. Names may use backslashes; they become slashes. Sharing modes are accepted and not
// enforced: Linux has no mandatory file locks. Only synchronous reads (no OVERLAPPED).
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

extern "C" {
// Creates or opens a file; failure gives INVALID_HANDLE_VALUE. CREATE_ALWAYS and OPEN_ALWAYS on
// an existing file set ERROR_ALREADY_EXISTS, as on Windows.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads until the count or the end of the file; at the end it succeeds with 0 bytes read.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              DWORD* lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
// Any kernel handle; a closed or unknown one gives FALSE and ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE hObject);
BOOL DeleteFileW(LPCWSTR lpFileName);

// The directory for temporary files with a trailing slash: TMPDIR when set, else "/tmp/".
// Returns the length without the terminator, or the size needed (with it) when nBufferLength is
// too small.
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
// "<path>/<up to 3 prefix characters><hex number>.tmp" into a MAX_PATH buffer. uUnique 0: the
// system picks a number whose file does not exist yet and creates the file empty; otherwise the
// name is only formed from uUnique. Returns the number, 0 on failure.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                      LPWSTR lpTempFileName);
}

extern "C" {
// Profile (INI) files, stored as UTF-8 text; section and key names compare without regard to
// ASCII case. A Windows path has its backslashes read as slashes. Writing replaces the file
// whole (a temporary file beside it, then a rename) and keeps an existing file's mode; a
// symbolic link is refused. Lines longer than 32 KiB and files larger than 1 MiB are refused
// (ERROR_INVALID_DATA, ERROR_FILE_TOO_LARGE). A null key removes the section, a null string
// the key. Lists (null section or key, whole sections) are zero-terminated strings ending in an
// extra zero; a list that does not fit is cut and the result is nSize - 2, a value cut to fit
// gives nSize - 1.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                LPCWSTR lpFileName);
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                               LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// "key=value" lines of the section (comments left out); a missing section gives an empty list.
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                LPCWSTR lpFileName);
}
