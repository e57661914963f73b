// Windows file names as Linux paths, and the Win32 errors of failed file calls.
#pragma once

#include <string>
#include <string_view>

#include "file_path.h"  // Win32ErrorFromErrno
#include "windef.h"

namespace kx {

// UTF-8 with every backslash turned into a slash; "C:\Temp\kx1.tmp" stays recognisable as
// "C:/Temp/kx1.tmp", an absolute Linux path stays as it is.
std::string NativePath(std::u16string_view windowsPath);

}  // namespace kx
