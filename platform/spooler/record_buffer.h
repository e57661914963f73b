// Writes a spooler record into the caller's buffer as Windows does: the structure first, then
// its strings, terminated, with the structure's pointers aimed at them. The size protocol: the
// size needed always goes to *pcbNeeded; a null or smaller buffer is left untouched and gives
// ERROR_INSUFFICIENT_BUFFER.
#pragma once

#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "winerror.h"

namespace kx::spooler {

// Returns the Win32 error. On success placed[i] points at the copy of strings[i] in buffer,
// which starts recordSize bytes in.
DWORD PlaceStrings(std::size_t recordSize, std::span<const std::u16string_view> strings,
                   BYTE* buffer, DWORD cbBuf, DWORD* pcbNeeded, std::span<WCHAR*> placed);

template <class Record, std::size_t N>
DWORD WriteRecord(Record record, const std::array<WCHAR * Record::*, N>& fields,
                  const std::array<std::u16string_view, N>& strings, BYTE* buffer, DWORD cbBuf,
                  DWORD* pcbNeeded) {
  std::array<WCHAR*, N> placed{};
  const DWORD error = PlaceStrings(sizeof(Record), strings, buffer, cbBuf, pcbNeeded, placed);
  if (error != ERROR_SUCCESS) return error;
  for (std::size_t i = 0; i < N; ++i) record.*fields[i] = placed[i];
  // The caller's buffer need not be aligned for Record.
  std::memcpy(buffer, &record, sizeof(Record));
  return ERROR_SUCCESS;
}

}  // namespace kx::spooler
