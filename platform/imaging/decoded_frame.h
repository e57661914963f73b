// DecodedFrame: a frame decoder with the rows it has decoded so far, so that rows can be read
// in any order while the file is decoded only once, front to back. Memory grows with the rows
// decoded and is bounded by the frame's size.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "image_decoder.h"

namespace kx::imaging {

class DecodedFrame final : RowSink {
 public:
  explicit DecodedFrame(std::unique_ptr<FrameDecoder> decoder);

  const FrameInfo& Info() const { return decoder_->Info(); }

  // Copies the rectangle (x, y, width, height), already checked to lie inside the frame, into
  // buffer with stride bytes between rows; pixels below 8 bits are shifted so that the first
  // pixel of the rectangle starts each row. A decoding failure is remembered and given again.
  DecodeResult CopyRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                        std::uint64_t stride, std::uint8_t* buffer);

 private:
  static constexpr std::uint32_t kRowsPerBand = 64;

  std::uint8_t* Row(std::uint32_t y) override;
  DecodeResult DecodeThrough(std::uint32_t endRow);

  std::mutex mutex_;
  std::unique_ptr<FrameDecoder> decoder_;
  std::size_t rowBytes_;
  std::vector<std::unique_ptr<std::uint8_t[]>> bands_;
  std::uint32_t complete_ = 0;
  DecodeResult failure_ = DecodeResult::kOk;
};

}  // namespace kx::imaging
