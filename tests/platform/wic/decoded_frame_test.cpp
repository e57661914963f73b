// The decoding layer decodes a file once, whatever order its rows are asked for in.
#include "decoded_frame.h"

#include <gtest/gtest.h>

#include "image_writers.h"

namespace kx::test {
namespace {

using imaging::ByteSource;
using imaging::DecodedFrame;
using imaging::DecodeResult;

// A ByteSource that forwards to an in-memory source and totals the bytes each read reports, so a
// test can bound how much of the file was read.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(Bytes bytes) : inner_(std::move(bytes)) {}
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* read) override {
    const bool ok = inner_.ReadAt(offset, buffer, size, read);
    // Adds what the inner read reported, whether or not it succeeded.
    bytesRead += *read;
    return ok;
  }
  bool Size(std::uint64_t* size) override { return inner_.Size(size); }

  std::uint64_t bytesRead = 0;

 private:
  imaging::MemoryByteSource inner_;
};

// Opens frame 0 and wraps it in a DecodedFrame. Any failure is recorded as a test failure and
// gives null.
std::unique_ptr<DecodedFrame> Open(std::shared_ptr<ByteSource> source) {
  std::unique_ptr<imaging::ImageContainer> container;
  EXPECT_EQ(imaging::OpenImage(std::move(source), &container), DecodeResult::kOk);
  if (!container) return nullptr;
  std::unique_ptr<imaging::FrameDecoder> frame;
  EXPECT_EQ(container->OpenFrame(0, &frame), DecodeResult::kOk);
  return frame ? std::make_unique<DecodedFrame>(std::move(frame)) : nullptr;
}

TEST(DecodedFrame, RowsAskedForBottomUpDecodeTheFileOnce) {
  constexpr std::uint32_t kSide = 64;
  const Bytes pixels = Noise(kSide * kSide * 3);
  const Bytes files[] = {
      WritePng({.width = kSide, .height = kSide, .pixels = pixels}),
      WriteJpeg({.width = kSide, .height = kSide, .pixels = pixels}),
      WriteTiff({.width = kSide, .height = kSide, .pixels = pixels}),
  };
  for (const Bytes& file : files) {
    std::unique_ptr<DecodedFrame> whole = Open(std::make_shared<imaging::MemoryByteSource>(file));
    ASSERT_TRUE(whole);
    Bytes expected(kSide * kSide * 3);
    // An uncounted full decode first gives the reference pixels: 3 bytes per pixel, in rows of
    // kSide * 3 bytes.
    ASSERT_EQ(whole->CopyRect(0, 0, kSide, kSide, kSide * 3, expected.data()), DecodeResult::kOk);

    auto source = std::make_shared<CountingSource>(file);
    std::unique_ptr<DecodedFrame> frame = Open(source);
    ASSERT_TRUE(frame);
    Bytes row(kSide * 3);
    // y runs from 63 down to 0. The condition compares before decrementing, so y == 0 is visited
    // and the loop ends without unsigned wraparound.
    for (std::uint32_t y = kSide; y-- > 0;) {
      ASSERT_EQ(frame->CopyRect(0, y, kSide, 1, row.size(), row.data()), DecodeResult::kOk);
      // Row y starts at byte y * kSide * 3 of the reference.
      ASSERT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + y * row.size()));
    }
    // The headers may be read twice (the container, then the frame); the data once.
    EXPECT_LE(source->bytesRead, 2 * file.size() + 1024);
  }
}

}  // namespace
}  // namespace kx::test
