/*
 * Reads the resolution of a TIFF structure held in memory. A small reader checks bounds and builds
 * integers in the byte order that the header names. ReadExifResolution walks the first directory's
 * 12-byte entries and keeps the rational X and Y resolutions and the unit. It then scales
 * centimetres to inches.
 */
#include "exif_resolution.h"

namespace kx::imaging {
namespace {

class TiffBytes {
 public:
  TiffBytes(const std::uint8_t* bytes, std::size_t size, bool bigEndian)
      : bytes_(bytes), size_(size), bigEndian_(bigEndian) {}

  bool Has(std::uint64_t offset, std::uint64_t length) const {
    // Offset is checked first, so size_ - offset cannot wrap and the sum is never formed.
    return offset <= size_ && length <= size_ - offset;
  }
  std::uint32_t Read(std::uint64_t offset, int length) const {
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
      // For bytes 2A 00, little-endian, i=0 reads index 1 (00) and i=1 reads index 0 (2A), giving
      // 42.
      const std::uint32_t byte = bytes_[offset + (bigEndian_ ? i : length - 1 - i)];
      value = value << 8 | byte;
    }
    return value;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  bool bigEndian_;
};

constexpr std::uint16_t kXResolution = 0x011A;
constexpr std::uint16_t kYResolution = 0x011B;
constexpr std::uint16_t kResolutionUnit = 0x0128;
constexpr std::uint16_t kRational = 5;

}  // namespace

bool ReadExifResolution(const std::uint8_t* tiff, std::size_t size, double* dpiX, double* dpiY) {
  if (size < 8) return false;
  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    bigEndian = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    bigEndian = true;
  else
    return false;
  const TiffBytes bytes(tiff, size, bigEndian);
  if (bytes.Read(2, 2) != 42) return false;
  const std::uint64_t directory = bytes.Read(4, 4);
  if (!bytes.Has(directory, 2)) return false;
  const std::uint32_t entries = bytes.Read(directory, 2);
  double resolution[2] = {0, 0};
  std::uint32_t unit = 2;  // inches when the unit is not stated
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries follow the 2-byte count: with the directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
    const std::uint64_t entry = directory + 2 + 12 * std::uint64_t{i};
    if (!bytes.Has(entry, 12)) return false;
    const std::uint32_t tag = bytes.Read(entry, 2);
    const std::uint32_t type = bytes.Read(entry + 2, 2);
    if (tag == kResolutionUnit) {
      unit = bytes.Read(entry + 8, 2);
    } else if ((tag == kXResolution || tag == kYResolution) && type == kRational) {
      const std::uint64_t offset = bytes.Read(entry + 8, 4);
      if (!bytes.Has(offset, 8)) return false;
      const std::uint32_t denominator = bytes.Read(offset + 4, 4);
      if (denominator != 0)
        resolution[tag - kXResolution] = static_cast<double>(bytes.Read(offset, 4)) / denominator;
    }
  }
  if (resolution[0] <= 0 || resolution[1] <= 0 || (unit != 2 && unit != 3)) return false;
  // Unit 3 gives dots per centimetre: 118.11 per cm times 2.54 is about 300 dpi.
  const double scale = unit == 3 ? 2.54 : 1.0;
  *dpiX = resolution[0] * scale;
  *dpiY = resolution[1] * scale;
  return true;
}

}  // namespace kx::imaging
