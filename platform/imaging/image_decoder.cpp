/*
 * Size limits, format sniffing and single-frame containers of the decoding layer. OpenImage reads
 * the first eight bytes and matches them against the known signatures. It hands PNG and BMP to
 * built-in openers, and JPEG, JPEG XR, GIF and TIFF to the codec module's table. Single-frame
 * formats are wrapped in a container. The first decoder, made during the open so that a bad header
 * fails it, is handed out by the first OpenFrame; later calls open a fresh decoder.
 */
#include "image_decoder.h"

#include <algorithm>
#include <cstring>

#include "codec_library.h"
#include "decoder_formats.h"

namespace kx::imaging {

std::uint64_t RowBytes(std::uint32_t width, PixelFormat format) {
  // Widened before multiplying: width 2^32-1 at 128 bits per pixel is about 2^39 bits, far past 32
  // bits, and the result then exceeds 2^31 bytes and gives 0.
  const std::uint64_t bytes = (std::uint64_t{width} * BitsPerPixel(format) + 7) / 8;
  return bytes <= kMaxFrameBytes ? bytes : 0;
}

DecodeResult CheckFrameSize(std::uint32_t width, std::uint32_t height, PixelFormat format) {
  if (width == 0 || height == 0) return DecodeResult::kBadImage;
  // Pixel count is checked first: 20000 x 20000 = 4e8 pixels exceeds 2^28 (about 2.68e8) even at 1
  // bit per pixel.
  if (std::uint64_t{width} * height > kMaxPixels) return DecodeResult::kTooLarge;
  const std::uint64_t rowBytes = RowBytes(width, format);
  // rowBytes is at most 2^31 here and height below 2^32, so the product fits in 64 bits.
  if (rowBytes == 0 || rowBytes * height > kMaxFrameBytes) return DecodeResult::kTooLarge;
  return DecodeResult::kOk;
}

namespace {

class SingleFrameContainer final : public ImageContainer {
 public:
  SingleFrameContainer(std::shared_ptr<ByteSource> source, FrameOpener open,
                       std::unique_ptr<FrameDecoder> first)
      : source_(std::move(source)), open_(open), first_(std::move(first)) {}

  std::uint32_t FrameCount() const override { return 1; }

  DecodeResult OpenFrame(std::uint32_t index, std::unique_ptr<FrameDecoder>* frame) override {
    if (index != 0) return DecodeResult::kFrameMissing;
    // The decoder made at open is given out once. Later requests for frame 0 read the header again
    // through open_.
    if (first_) {
      *frame = std::move(first_);
      return DecodeResult::kOk;
    }
    return open_(source_, frame);
  }

 private:
  std::shared_ptr<ByteSource> source_;
  FrameOpener open_;
  std::unique_ptr<FrameDecoder> first_;
};

bool StartsWith(const std::uint8_t* bytes, std::size_t size, const char* signature,
                std::size_t length) {
  return size >= length && std::memcmp(bytes, signature, length) == 0;
}

}  // namespace

DecodeResult OpenSingleFrame(std::shared_ptr<ByteSource> source, FrameOpener open,
                             std::unique_ptr<ImageContainer>* container) {
  std::unique_ptr<FrameDecoder> first;
  if (const DecodeResult result = open(source, &first); result != DecodeResult::kOk) return result;
  *container = std::make_unique<SingleFrameContainer>(std::move(source), open, std::move(first));
  return DecodeResult::kOk;
}

DecodeResult OpenImage(std::shared_ptr<ByteSource> source,
                       std::unique_ptr<ImageContainer>* container) {
  container->reset();
  // A null source or a failed read is a stream failure. A file shorter than eight bytes is still
  // sniffed, since size bounds each signature match.
  if (!source) return DecodeResult::kStreamFailed;
  std::uint8_t head[8] = {};
  std::size_t size = 0;
  if (!source->ReadAt(0, head, sizeof head, &size)) return DecodeResult::kStreamFailed;
  try {
    if (StartsWith(head, size, "\x89PNG\r\n\x1A\n", 8))
      return OpenSingleFrame(std::move(source), OpenPngFrame, container);
    if (StartsWith(head, size, "BM", 2))
      return OpenSingleFrame(std::move(source), OpenBmpFrame, container);
    const bool jpeg = StartsWith(head, size, "\xFF\xD8\xFF", 3);
    const bool jxr = StartsWith(head, size, "II\xBC", 3);
    const bool tiff = StartsWith(head, size, "II*\0", 4) || StartsWith(head, size, "MM\0*", 4) ||
                      StartsWith(head, size, "II+\0", 4) || StartsWith(head, size, "MM\0+", 4);
    const bool gif = StartsWith(head, size, "GIF87a", 6) || StartsWith(head, size, "GIF89a", 6);
    if (!jpeg && !jxr && !tiff && !gif) return DecodeResult::kUnknownFormat;
    // A format of the codec module: without the module (a broken installation) it is known but
    // cannot be decoded.
    const CodecTable* codecs = Codecs();
    if (!codecs) return DecodeResult::kUnsupported;
    if (tiff) return codecs->tiff(std::move(source), container);
    return OpenSingleFrame(std::move(source),
                           jpeg  ? codecs->jpeg
                           : jxr ? codecs->jxr
                                 : codecs->gif,
                           container);
  } catch (const std::bad_alloc&) {
    return DecodeResult::kOutOfMemory;
  }
  return DecodeResult::kUnknownFormat;
}

}  // namespace kx::imaging
