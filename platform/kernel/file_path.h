// File names and file errors between the system's calls and Linux.
#pragma once

#include <string>
#include <string_view>

#include "windef.h"

namespace kx {

// A file name as the C library takes it: UTF-8, backslashes turned into slashes.
std::string LinuxPath(std::u16string_view path);
// The Win32 error code closest to a C library errno value.
DWORD Win32ErrorFromErrno(int error);

}  // namespace kx
