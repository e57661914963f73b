// OutputRecordReader: splits the bytes the printer-control library hands back into its output
// records. A record is an 8-byte header (byte 0 the type, bytes 4..7 the payload length,
// little-endian) and its payload; a payload may continue over later calls, a header never
// does. Type 0 payloads go to the printer data sink as they come; a type 1 payload is a file
// path (UTF-16, zero-terminated, at most 260 characters), collected whole and handed over when
// its record ends; other types are skipped. One reader serves one job.
#pragma once

#include <functional>
#include <string>

#include "winerror.h"

namespace kx {

class OutputRecordReader {
 public:
  static constexpr std::size_t kMaxPath = 260;

  using DataSink = std::function<HRESULT(const BYTE* bytes, ULONG count)>;
  using PathSink = std::function<void(std::u16string path)>;

  OutputRecordReader(DataSink data, PathSink path)
      : data_(std::move(data)), path_(std::move(path)) {}

  // Returns the result of the last printer data write (S_OK when there was none); every chunk
  // is written even after a failed one. Fewer than 8 bytes where a header is due are dropped.
  HRESULT Read(const BYTE* buffer, DWORD count);

 private:
  void CollectPath(const BYTE* bytes, ULONG count);

  DataSink data_;
  PathSink path_;
  DWORD remaining_ = 0;  // payload bytes of the current record still to come
  BYTE type_ = 0;
  std::string pathBytes_;  // the current path record so far, bounded
};

}  // namespace kx
