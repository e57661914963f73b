/*
 * Implements the in-memory source and a cursor that reads through any source, moving its own
 * position forward by the count each read actually returns.
 */
#include "byte_source.h"

#include <algorithm>
#include <cstring>

namespace kx::imaging {

bool MemoryByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                              std::size_t* read) {
  *read = 0;
  // An offset at or past the end is not a failure; it reads zero bytes.
  if (offset >= bytes_.size()) return true;
  *read = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
  if (*read) std::memcpy(buffer, bytes_.data() + offset, *read);
  return true;
}

bool MemoryByteSource::Size(std::uint64_t* size) {
  *size = bytes_.size();
  return true;
}

bool ByteCursor::Read(void* buffer, std::size_t size, std::size_t* read) {
  *read = 0;
  if (!source_.ReadAt(position_, buffer, size, read)) return false;
  position_ += *read;
  return true;
}

}  // namespace kx::imaging
