// The decoding layer shared by the imaging faces of the platform (the imaging component's
// decoders, the GDI+ image loader): format sniffing, containers of frames, and frames that
// decode top to bottom in their native pixel format.
//
// Images come from untrusted documents. Every decoder checks the frame's size against
// CheckFrameSize before it allocates anything for the pixels: at most kMaxPixels pixels
// (2^28) and at most kMaxFrameBytes bytes (2 GiB) of decoded rows, whatever each side is.
// Corrupt data gives a failure result, never a crash; nothing is printed.
//
// Native formats by file (as the platform's own codecs report them):
//
// | file | stores | format |
// |---|---|---|
// | PNG | palette 1/2/4/8 bits (tRNS gives the palette alpha) | 1/2/4/8bppIndexed |
// | PNG | gray 1/2/4/8/16 bits | BlackWhite, 2bppGray, 4bppGray, 8bppGray, 16bppGray |
// | PNG | gray with tRNS, gray + alpha: 8 bits or less / 16 bits | 32bppBGRA / 64bppRGBA |
// | PNG | RGB 8 / 16 bits | 24bppBGR / 48bppRGB |
// | PNG | RGB with tRNS, RGBA: 8 / 16 bits | 32bppBGRA / 64bppRGBA |
// | JPEG | gray | 8bppGray |
// | JPEG | YCbCr, RGB | 24bppBGR |
// | JPEG | CMYK, YCCK (Adobe inverted values are turned back) | 32bppCMYK |
// | TIFF | bilevel, gray 2/4/8/16 bits (min-is-white inverted) | BlackWhite ... 16bppGray |
// | TIFF | gray 32-bit float / 16-bit half | 32bppGrayFloat / 16bppGrayHalf |
// | TIFF | gray + alpha 8 / 16 bits | 32bppBGRA, 32bppPBGRA / 64bppRGBA, 64bppPRGBA |
// | TIFF | palette 1/2/4/8 bits | 1/2/4/8bppIndexed |
// | TIFF | RGB 8 / 16 bits, half, float | 24bppBGR / 48bppRGB / 48bppRGBHalf / 128bppRGBFloat |
// | TIFF | RGBA (unassociated / associated) 8, 16 bits, half, float | 32bppBGRA, 32bppPBGRA /
// |      |   | 64bppRGBA, 64bppPRGBA / 64bppRGBAHalf / 128bppRGBAFloat, 128bppPRGBAFloat |
// | TIFF | CMYK 8 / 16 bits, with alpha | 32bppCMYK / 64bppCMYK / 40bppCMYKAlpha / 80bppCMYKAlpha |
// | TIFF | JPEG-compressed YCbCr | 24bppBGR |
// | TIFF | anything else libtiff reads as RGBA (planes, YCbCr, LAB, odd depths) | 32bppPBGRA |
// | JPEG XR | the stored format where it is one the table of formats names | as stored |
// | GIF | the first image, palette (transparent index: alpha 0) | 8bppIndexed |
// | BMP | palette 1/4/8 bits | 1/4/8bppIndexed |
// | BMP | 24 bits / 16 and 32 bits (default or given channel masks) | 24bppBGR / 32bppBGRA |
//
// TIFF's three-float RGB (96bppRGBFloat) is widened to 128bppRGBFloat, a format every consumer
// of the layer accepts. Resolution is in dots per inch, 0 when the file states none (or only an
// aspect ratio).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "byte_source.h"
#include "pixel_format.h"

namespace kx::imaging {

enum class DecodeResult {
  kOk,
  kUnknownFormat,  // no decoder recognises the signature
  kBadImage,       // corrupt or truncated data
  kUnsupported,    // a valid file in a layout no decoder handles
  kTooLarge,       // beyond the documented limits
  kStreamFailed,   // the byte source failed
  kOutOfMemory,
  kFrameMissing,  // a frame index beyond the count
};

inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
inline constexpr std::uint64_t kMaxFrameBytes = std::uint64_t{1} << 31;

// The bytes of one row of width pixels, 0 when it overflows the limits.
std::uint64_t RowBytes(std::uint32_t width, PixelFormat format);
// kOk when the frame may be decoded: both sides at least 1 and within the limits above.
DecodeResult CheckFrameSize(std::uint32_t width, std::uint32_t height, PixelFormat format);

struct FrameInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelFormat format = PixelFormat::k8bppGray;
  double dpiX = 0;
  double dpiY = 0;
  std::vector<std::uint32_t> palette;  // 0xAARRGGBB, for the indexed formats
  std::vector<std::uint8_t> profile;   // the embedded ICC profile, empty when none
};

// Where a frame decoder puts rows: each row is allocated when first asked for.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The row's bytes (RowBytes long); throws std::bad_alloc.
  virtual std::uint8_t* Row(std::uint32_t y) = 0;
};

// One frame, decoded front to back.
class FrameDecoder {
 public:
  virtual ~FrameDecoder() = default;
  const FrameInfo& Info() const { return info_; }
  // Decodes further rows so that at least rows [0, wanted) are complete in sink, which is
  // the same sink on every call; *complete receives the count of complete rows. Rows already
  // complete are not written again.
  virtual DecodeResult Decode(RowSink& sink, std::uint32_t wanted, std::uint32_t* complete) = 0;

 protected:
  FrameInfo info_;
};

// A decoded file: one frame or (TIFF) several; of a GIF only its first image.
class ImageContainer {
 public:
  virtual ~ImageContainer() = default;
  virtual std::uint32_t FrameCount() const = 0;
  virtual DecodeResult OpenFrame(std::uint32_t index, std::unique_ptr<FrameDecoder>* frame) = 0;
};

// Recognises the file by its signature and reads its header. The container keeps the source.
DecodeResult OpenImage(std::shared_ptr<ByteSource> source,
                       std::unique_ptr<ImageContainer>* container);

}  // namespace kx::imaging
