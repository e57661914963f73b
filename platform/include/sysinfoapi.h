// The system's version as the filters ask for it.
#pragma once

#include "windef.h"

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;  // set by the caller: sizeof(OSVERSIONINFOW)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

extern "C" {
// The platform this layer stands in for: version 10.0, build 19045, no service pack text. A null
// argument or a size field other than sizeof(OSVERSIONINFOW) gives FALSE and
// ERROR_INVALID_PARAMETER.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
}
