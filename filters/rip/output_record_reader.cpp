/*
 * Parses output records across calls. remaining_ and type_ hold the state of the current record
 * between calls, and pathBytes_ collects a path until its record ends.
 */
#include "output_record_reader.h"

#include <algorithm>

namespace kx {
namespace {

constexpr DWORD kHeaderSize = 8;
constexpr BYTE kPrinterData = 0;
constexpr BYTE kFilePath = 1;

DWORD ReadLength(const BYTE* header) {
  // Bytes 4..7 are little-endian, so 10 00 00 00 gives 16.
  return static_cast<DWORD>(header[4]) | static_cast<DWORD>(header[5]) << 8 |
         static_cast<DWORD>(header[6]) << 16 | static_cast<DWORD>(header[7]) << 24;
}

}  // namespace

HRESULT OutputRecordReader::Read(const BYTE* buffer, DWORD count) {
  HRESULT result = S_OK;
  if (!buffer || count == 0) return result;
  DWORD position = 0;
  while (position < count) {
    if (remaining_ == 0) {
      if (count - position < kHeaderSize) break;
      type_ = buffer[position];
      remaining_ = ReadLength(buffer + position);
      position += kHeaderSize;
      pathBytes_.clear();
      // A zero-length record moves on to the next header. For type 1 this means no path is
      // reported.
      if (remaining_ == 0) continue;
    }
    const DWORD chunk = std::min(remaining_, count - position);
    if (type_ == kPrinterData) {
      // A failed write does not stop the loop, and a later success overwrites the failure.
      result = data_(buffer + position, chunk);
    } else if (type_ == kFilePath) {
      CollectPath(buffer + position, chunk);
    }
    remaining_ -= chunk;
    position += chunk;
    if (type_ == kFilePath && remaining_ == 0) {
      std::u16string path;
      // Builds the path from little-endian byte pairs and stops at the first zero unit or at
      // kMaxPath units. A trailing odd byte is ignored.
      for (std::size_t i = 0; i + 1 < pathBytes_.size() && path.size() < kMaxPath; i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<BYTE>(pathBytes_[i]) |
                                                static_cast<BYTE>(pathBytes_[i + 1]) << 8);
        if (unit == 0) break;
        path.push_back(unit);
      }
      pathBytes_.clear();
      if (path_) path_(std::move(path));
    }
  }
  return result;
}

void OutputRecordReader::CollectPath(const BYTE* bytes, ULONG count) {
  // At most (260+1)*2 = 522 bytes are kept. If 500 are held and 40 arrive, only 22 are appended,
  // but remaining_ still counts all 40.
  const std::size_t room = (kMaxPath + 1) * 2 - std::min(pathBytes_.size(), (kMaxPath + 1) * 2);
  pathBytes_.append(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(count, room));
}

}  // namespace kx
