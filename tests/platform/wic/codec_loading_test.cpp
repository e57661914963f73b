// The image codec module is loaded the first time an image needs it, and not before: a process
// that opens no JPEG, JPEG XR, TIFF or GIF never maps the module (nor the libraries under it).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "image_decoder.h"
#include "image_writers.h"

namespace kx::imaging {
namespace {

bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), {}};
  return text.find(name) != std::string::npos;
}

DecodeResult Open(const test::Bytes& bytes, std::uint32_t* width) {
  std::unique_ptr<ImageContainer> container;
  std::unique_ptr<FrameDecoder> frame;
  DecodeResult result = OpenImage(std::make_shared<MemoryByteSource>(bytes), &container);
  if (result == DecodeResult::kOk) result = container->OpenFrame(0, &frame);
  if (result == DecodeResult::kOk) *width = frame->Info().width;
  return result;
}

TEST(CodecModule, IsLoadedOnlyWhenAnImageNeedsIt) {
  ASSERT_FALSE(Mapped("libkxcodecs.so"));
  std::uint32_t width = 0;
  ASSERT_EQ(Open(test::WritePng({.width = 3, .height = 2, .pixels = test::Bytes(18)}), &width),
            DecodeResult::kOk);
  EXPECT_EQ(width, 3u);
  EXPECT_FALSE(Mapped("libkxcodecs.so"));

  const test::TiffImage tiff{.width = 5, .height = 1, .pixels = test::Bytes(15)};
  ASSERT_EQ(Open(test::WriteTiff(tiff), &width), DecodeResult::kOk);
  EXPECT_EQ(width, 5u);
  EXPECT_TRUE(Mapped("libkxcodecs.so"));
  ASSERT_EQ(Open(test::WriteJpeg({.width = 7, .height = 8, .pixels = test::Bytes(168)}), &width),
            DecodeResult::kOk);
  EXPECT_EQ(width, 7u);
}

}  // namespace
}  // namespace kx::imaging
