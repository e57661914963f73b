#include "decoded_frame.h"

#include <cstring>
#include <new>

namespace kx::imaging {

DecodedFrame::DecodedFrame(std::unique_ptr<FrameDecoder> decoder)
    : decoder_(std::move(decoder)),
      rowBytes_(
          static_cast<std::size_t>(RowBytes(decoder_->Info().width, decoder_->Info().format))),
      bands_((decoder_->Info().height + kRowsPerBand - 1) / kRowsPerBand) {}

std::uint8_t* DecodedFrame::Row(std::uint32_t y) {
  std::unique_ptr<std::uint8_t[]>& band = bands_[y / kRowsPerBand];
  // Rows are read only once the decoder has written them (a failed decode is never read).
  if (!band) band = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes_ * kRowsPerBand);
  return band.get() + rowBytes_ * (y % kRowsPerBand);
}

DecodeResult DecodedFrame::DecodeThrough(std::uint32_t endRow) {
  if (complete_ >= endRow) return DecodeResult::kOk;
  if (failure_ != DecodeResult::kOk) return failure_;
  // Decoding runs ahead to the end of the band, so that rows asked for one at a time do not
  // each pay a call into the library.
  const std::uint32_t height = Info().height;
  const std::uint32_t bandEnd = (endRow + kRowsPerBand - 1) / kRowsPerBand * kRowsPerBand;
  const std::uint32_t target = bandEnd < height ? bandEnd : height;
  DecodeResult result;
  try {
    result = decoder_->Decode(*this, target, &complete_);
  } catch (const std::bad_alloc&) {
    result = DecodeResult::kOutOfMemory;
  }
  if (result == DecodeResult::kOk && complete_ < target) result = DecodeResult::kBadImage;
  if (result == DecodeResult::kOk) return result;
  failure_ = result;
  // Rows decoded before a failure further on are still good.
  return complete_ >= endRow ? DecodeResult::kOk : result;
}

namespace {

// Copies bitCount bits starting at bit firstBit of source (most significant bit first) to the
// start of target.
void CopyBits(const std::uint8_t* source, std::uint64_t firstBit, std::uint64_t bitCount,
              std::uint8_t* target) {
  const unsigned shift = static_cast<unsigned>(firstBit % 8);
  source += firstBit / 8;
  const std::uint64_t bytes = (bitCount + 7) / 8;
  if (shift == 0) {
    std::memcpy(target, source, bytes);
  } else {
    const std::uint64_t available = (shift + bitCount + 7) / 8;
    for (std::uint64_t i = 0; i < bytes; ++i) {
      const unsigned high = source[i];
      const unsigned low = i + 1 < available ? source[i + 1] : 0;
      target[i] = static_cast<std::uint8_t>(high << shift | low >> (8 - shift));
    }
  }
  // Bits past the rectangle in its last byte are cleared.
  if (const unsigned tail = static_cast<unsigned>(bitCount % 8))
    target[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> tail);
}

}  // namespace

DecodeResult DecodedFrame::CopyRect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                    std::uint32_t height, std::uint64_t stride,
                                    std::uint8_t* buffer) {
  if (width == 0 || height == 0) return DecodeResult::kOk;
  std::lock_guard lock(mutex_);
  if (const DecodeResult result = DecodeThrough(y + height); result != DecodeResult::kOk)
    return result;
  const unsigned bits = BitsPerPixel(Info().format);
  for (std::uint32_t row = 0; row < height; ++row)
    CopyBits(Row(y + row), std::uint64_t{x} * bits, std::uint64_t{width} * bits,
             buffer + row * stride);
  return DecodeResult::kOk;
}

}  // namespace kx::imaging
