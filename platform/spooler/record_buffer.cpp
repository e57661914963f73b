/*
 * Lays out a record of recordSize bytes followed by each string and its terminating zero, and
 * reports where each copy lands.
 */
#include "record_buffer.h"

#include <limits>

namespace kx::spooler {

DWORD PlaceStrings(std::size_t recordSize, std::span<const std::u16string_view> strings,
                   BYTE* buffer, DWORD cbBuf, DWORD* pcbNeeded, std::span<WCHAR*> placed) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  std::size_t needed = recordSize;
  // E.g. recordSize 64 with "ab" and "" needs 64 + 6 + 2 = 72 bytes.
  for (const std::u16string_view text : strings) needed += (text.size() + 1) * sizeof(WCHAR);
  if (needed > std::numeric_limits<DWORD>::max()) return ERROR_NOT_ENOUGH_MEMORY;
  *pcbNeeded = static_cast<DWORD>(needed);
  // The size is reported before the buffer is checked, so a size query with a null buffer still
  // learns it.
  if (!buffer || cbBuf < needed) return ERROR_INSUFFICIENT_BUFFER;

  BYTE* next = buffer + recordSize;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const std::size_t bytes = strings[i].size() * sizeof(WCHAR);
    std::memcpy(next, strings[i].data(), bytes);
    std::memset(next + bytes, 0, sizeof(WCHAR));
    placed[i] = reinterpret_cast<WCHAR*>(next);
    next += bytes + sizeof(WCHAR);
  }
  return ERROR_SUCCESS;
}

}  // namespace kx::spooler
