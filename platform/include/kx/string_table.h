// The string table a module exports for LoadStringW: a function that answers the terminated
// text of a string ID, or null when the module has no such string. The texts live as long as
// the module stays loaded.
#pragma once

#include "windef.h"

namespace kx {

using StringTableFunction = const WCHAR* (*)(UINT id);
inline constexpr char kStringTableSymbol[] = "KxStringTable";

}  // namespace kx
