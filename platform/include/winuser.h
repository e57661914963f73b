// String resources. A module's strings are what its exported string table (kx/string_table.h)
// answers for an ID.
#pragma once

#include "windef.h"

inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

extern "C" {
// Copies the string with uID into lpBuffer (cut to cchBufferMax - 1 characters, terminated) and
// returns its length; cchBufferMax 0 stores a read-only pointer to the string in lpBuffer
// instead. 0 with ERROR_RESOURCE_NAME_NOT_FOUND for an ID the module lacks, ERROR_INVALID_HANDLE
// for a module without strings.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
}
