// ByteSource: the encoded bytes of an image, read at any offset. Decoders that read front to
// back use a ByteCursor over it; TIFF and JPEG XR seek.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx::imaging {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes at offset; *read is short only at the end of the data. False when
  // the source fails.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* read) = 0;
  // The total size; false when it is not known.
  virtual bool Size(std::uint64_t* size) = 0;
};

// Bytes held in memory (tests, and the GDI+ face's file loads).
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* read) override;
  bool Size(std::uint64_t* size) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A read position of its own over a shared source, so that two readers never disturb each
// other.
class ByteCursor {
 public:
  explicit ByteCursor(ByteSource& source, std::uint64_t position = 0)
      : source_(source), position_(position) {}
  // False when the source fails; *read short at the end of the data.
  bool Read(void* buffer, std::size_t size, std::size_t* read);
  void Seek(std::uint64_t position) { position_ = position; }
  std::uint64_t Position() const { return position_; }
  ByteSource& Source() { return source_; }

 private:
  ByteSource& source_;
  std::uint64_t position_;
};

}  // namespace kx::imaging
