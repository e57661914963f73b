// The image decoders (PNG, JPEG, TIFF, JPEG XR, GIF, BMP) on arbitrary bytes: the file opened,
// then up to four frames decoded to the last row. JPEG XR decodes in a child process; the target
// shortens that child's time limit below the fuzzer's own, so that a child that hangs is a failed
// decode, as it is in the driver, and not a timeout of the fuzzer.
#include <pthread.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "image_decoder.h"
#include "isolated_call.h"

using namespace kx::imaging;

namespace {

// Frames larger than this are opened but not decoded: the fuzzer's memory limit is not the
// decoders' (which allow 2 GiB of rows).
constexpr std::uint64_t kMaxDecodedBytes = 64u << 20;
constexpr std::uint32_t kMaxFrames = 4;

class VectorSink final : public RowSink {
 public:
  VectorSink(std::uint64_t rowBytes, std::uint32_t height)
      : rowBytes_(static_cast<std::size_t>(rowBytes)), rows_(height) {}
  std::uint8_t* Row(std::uint32_t y) override {
    std::vector<std::uint8_t>& row = rows_.at(y);
    if (row.empty()) row.resize(rowBytes_);
    return row.data();
  }

 private:
  std::size_t rowBytes_;
  std::vector<std::vector<std::uint8_t>> rows_;
};

// jxrlib crashes and asserts on damaged data, as the child it runs in is there for. The child
// dies of the signal without the fuzzer's handlers, which would keep its input as a finding and
// print a stack per child; a sanitizer report from the child is still kept.
void DieQuietlyInChild() {
  for (int fatal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(fatal, SIG_DFL);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetIsolatedCallTimeLimit(3);
  pthread_atfork(nullptr, nullptr, DieQuietlyInChild);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto source = std::make_shared<MemoryByteSource>(std::vector<std::uint8_t>(data, data + size));
  std::unique_ptr<ImageContainer> container;
  if (OpenImage(source, &container) != DecodeResult::kOk || !container) return 0;
  const std::uint32_t frames = std::min(container->FrameCount(), kMaxFrames);
  for (std::uint32_t i = 0; i < frames; ++i) {
    std::unique_ptr<FrameDecoder> frame;
    if (container->OpenFrame(i, &frame) != DecodeResult::kOk || !frame) continue;
    const FrameInfo& info = frame->Info();
    const std::uint64_t rowBytes = RowBytes(info.width, info.format);
    if (rowBytes == 0 || rowBytes * info.height > kMaxDecodedBytes) continue;
    VectorSink sink(rowBytes, info.height);
    std::uint32_t complete = 0;
    try {
      frame->Decode(sink, info.height, &complete);
    } catch (const std::bad_alloc&) {
    }
  }
  return 0;
}
