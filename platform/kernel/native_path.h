// Windows file names as Linux paths, and the Win32 errors of failed file calls.
#pragma once

#include <string>
#include <string_view>

#include "windef.h"

namespace kx {

// UTF-8 with every backslash turned into a slash; "C:\Temp\kx1.tmp" stays recognisable as
// "C:/Temp/kx1.tmp", an absolute Linux path stays as it is.
std::string NativePath(std::u16string_view windowsPath);

// The Win32 error closest to an errno value of a file call.
DWORD Win32ErrorFromErrno(int error);

}  // namespace kx
