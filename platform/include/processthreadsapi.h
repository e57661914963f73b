// Processes: starting a program and waiting for it, over posix_spawn and waitpid.
//
// The program is lpApplicationName (backslashes become slashes; a relative name is relative to
// the current directory, no search path), or, when that is null, the first word of the command
// line, looked up on PATH. The program's arguments are the command line's words after that
// (all of them when lpApplicationName is given), split as Windows splits them: at blanks and
// tabs outside double quotes, with \" for a quote. The child inherits the environment, the
// current directory and the standard handles; dwCreationFlags, a different environment or
// directory, and lpProcessAttributes / lpThreadAttributes are not supported
// (ERROR_INVALID_PARAMETER). STARTUPINFOW's window settings are accepted and ignored.
//
// The process and thread handles are kernel handles (CloseHandle); both are signalled when the
// process ends. A process whose handles are all closed before it ends is reaped when it ends.
#pragma once

#include "windef.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr WORD SW_SHOWNORMAL = 1;

struct STARTUPINFOW {
  DWORD cb;  // sizeof(STARTUPINFOW)
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct SECURITY_ATTRIBUTES;

extern "C" {
// FALSE with ERROR_FILE_NOT_FOUND when the program does not exist, ERROR_ACCESS_DENIED when it
// cannot be run.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    SECURITY_ATTRIBUTES* lpProcessAttributes,
                    SECURITY_ATTRIBUTES* lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// Process and thread handles: WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT, or
// WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// STILL_ACTIVE while it runs; then its exit status, or 128 plus the signal that ended it.
BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode);
}
