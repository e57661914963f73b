// The encoded image read from the caller's IStream. Decoders and their frames share one
// stream: every read seeks first, under a lock.
#include <algorithm>
#include <mutex>

#include "wic_objects.h"

namespace kx::wic {
namespace {

class StreamByteSource final : public imaging::ByteSource {
 public:
  explicit StreamByteSource(IStream* stream) : stream_(stream) {}

  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* read) override {
    // The lock keeps another reader from moving the shared stream position between this Seek and
    // the reads after it.
    std::lock_guard lock(mutex_);
    *read = 0;
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    // LARGE_INTEGER is signed, so larger offsets are refused instead of wrapping.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        FAILED(stream_->Seek(position, STREAM_SEEK_SET, nullptr)))
      return false;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (*read < size) {
      // Reads go in chunks of at most 1 GiB so each count fits Read's ULONG.
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size - *read, 1u << 30));
      ULONG done = 0;
      if (FAILED(stream_->Read(bytes + *read, chunk, &done))) return false;
      // A read of zero bytes is the end of the stream: the call still succeeds, with *read short
      // of size.
      if (done == 0) break;
      *read += std::min<std::size_t>(done, chunk);
    }
    return true;
  }

  bool Size(std::uint64_t* size) override {
    std::lock_guard lock(mutex_);
    STATSTG stat{};
    // STATFLAG_NONAME asks Stat for no name, so there is no string to free.
    if (FAILED(stream_->Stat(&stat, STATFLAG_NONAME))) return false;
    *size = stat.cbSize.QuadPart;
    return true;
  }

 private:
  std::mutex mutex_;
  ComPtr<IStream> stream_;
};

}  // namespace

std::shared_ptr<imaging::ByteSource> MakeStreamByteSource(IStream* stream) {
  return std::make_shared<StreamByteSource>(stream);
}

}  // namespace kx::wic
