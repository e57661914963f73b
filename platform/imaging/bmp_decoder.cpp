// BMP frames, read by this small reader of the Windows bitmap layout: the core (12-byte) and
// info (40 to 124-byte) headers, bottom-up or top-down rows, 1/4/8-bit palettes as
// 1/4/8bppIndexed, 24-bit as 24bppBGR, and 16- and 32-bit pixels (default or given channel
// masks) as 32bppBGRA. Run-length compressed files are refused as unsupported. Every field is
// checked before it is used; rows are read where the header says they lie, so a file cut short
// fails at the first missing row.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "decoder_formats.h"

namespace kx::imaging {
namespace {

// The BITMAPFILEHEADER is 14 bytes; the DIB header starts right after it.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kMinInfoHeaderSize = 40;
constexpr std::uint32_t kMaxInfoHeaderSize = 124;
// Compression codes of the info header; any other value is refused as unsupported.
enum : std::uint32_t { kRgb = 0, kBitfields = 3, kAlphaBitfields = 6 };

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

// One channel of a 16- or 32-bit pixel: where its mask sits and how wide it is, scaled to 8 bits.
struct Channel {
  // A zero mask means the channel is absent, and Read returns the given default.
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    // The shift is the position of the lowest set bit and the width is the number of set bits, at
    // most 16. A 0x03E0 mask gives shift 5 and width 5, so a value of 31 scales to 255.
    shift = std::countr_zero(m);
    bits = std::min(std::popcount(m), 16);
  }
  std::uint8_t Read(std::uint32_t pixel, std::uint8_t absent) const {
    if (!mask) return absent;
    const std::uint32_t value = (pixel & mask) >> shift & ((1u << bits) - 1);
    return static_cast<std::uint8_t>(value * 255 / ((1u << bits) - 1));
  }
};

class BmpFrame final : public FrameDecoder {
 public:
  explicit BmpFrame(std::shared_ptr<ByteSource> source) : source_(std::move(source)) {}

  DecodeResult Open() {
    std::uint8_t header[kFileHeaderSize + kMaxInfoHeaderSize] = {};
    std::size_t read = 0;
    // Up to 138 bytes are read; a shorter file is allowed so long as the header it needs is
    // present.
    if (!source_->ReadAt(0, header, sizeof header, &read)) return DecodeResult::kStreamFailed;
    if (read < kFileHeaderSize + kCoreHeaderSize || header[0] != 'B' || header[1] != 'M')
      return DecodeResult::kBadImage;
    pixelOffset_ = Le32(header + 10);
    const std::uint8_t* dib = header + kFileHeaderSize;
    const std::uint32_t dibSize = Le32(dib);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t paletteEntrySize = 4;
    std::uint32_t masks[4] = {};
    if (dibSize == kCoreHeaderSize) {
      width = Le16(dib + 4);
      // A core header has an unsigned 16-bit width and a signed 16-bit height.
      height = static_cast<std::int16_t>(Le16(dib + 6));
      bitCount_ = Le16(dib + 10);
      paletteEntrySize = 3;
    } else if (dibSize >= kMinInfoHeaderSize && dibSize <= kMaxInfoHeaderSize) {
      if (read < kFileHeaderSize + dibSize) return DecodeResult::kBadImage;
      width = static_cast<std::int32_t>(Le32(dib + 4));
      height = static_cast<std::int32_t>(Le32(dib + 8));
      bitCount_ = Le16(dib + 14);
      compression = Le32(dib + 16);
      // The header gives pixels per metre, so 2835 becomes about 72 dpi; if either value is zero
      // or negative, both are dropped to 0.
      info_.dpiX = static_cast<std::int32_t>(Le32(dib + 24)) * 0.0254;
      info_.dpiY = static_cast<std::int32_t>(Le32(dib + 28)) * 0.0254;
      if (info_.dpiX <= 0 || info_.dpiY <= 0) info_.dpiX = info_.dpiY = 0;
      colorsUsed = Le32(dib + 32);
      // A mask is taken only if the header is long enough to hold it: a 40-byte header holds none,
      // a 52-byte one holds three, and 56 or more hold alpha as well.
      for (std::uint32_t i = 0; i < 4 && 40 + 4 * (i + 1) <= dibSize; ++i)
        masks[i] = Le32(dib + 40 + 4 * i);
    } else {
      return DecodeResult::kUnsupported;
    }
    if (width <= 0 || height == 0) return DecodeResult::kBadImage;
    // A negative height marks top-down rows; otherwise the first stored row is the bottom one.
    topDown_ = height < 0;
    info_.width = static_cast<std::uint32_t>(width);
    info_.height = static_cast<std::uint32_t>(topDown_ ? -height : height);

    std::uint64_t paletteOffset = kFileHeaderSize + dibSize;
    if (compression == kBitfields || compression == kAlphaBitfields) {
      if (bitCount_ != 16 && bitCount_ != 32) return DecodeResult::kBadImage;
      // Only a plain 40-byte header puts the masks after itself, before the palette, so the
      // palette offset moves past them.
      if (dibSize == kMinInfoHeaderSize) {
        // The masks follow a plain info header.
        const std::uint32_t count = compression == kAlphaBitfields ? 4 : 3;
        std::uint8_t bytes[16] = {};
        if (!source_->ReadAt(paletteOffset, bytes, 4 * count, &read))
          return DecodeResult::kStreamFailed;
        if (read < 4 * count) return DecodeResult::kBadImage;
        for (std::uint32_t i = 0; i < count; ++i) masks[i] = Le32(bytes + 4 * i);
        paletteOffset += 4 * count;
      }
    } else if (compression != kRgb) {
      return DecodeResult::kUnsupported;  // run-length and embedded JPEG/PNG
    }
    switch (bitCount_) {
      case 1:
      case 4:
      case 8:
        info_.format = bitCount_ == 1   ? PixelFormat::k1bppIndexed
                       : bitCount_ == 4 ? PixelFormat::k4bppIndexed
                                        : PixelFormat::k8bppIndexed;
        if (const DecodeResult result = ReadPalette(paletteOffset, paletteEntrySize, colorsUsed);
            result != DecodeResult::kOk)
          return result;
        break;
      case 16:
      case 32:
        if (compression == kRgb) {
          // Without bitfields, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8, with no alpha.
          masks[0] = bitCount_ == 16 ? 0x7C00 : 0xFF0000;
          masks[1] = bitCount_ == 16 ? 0x03E0 : 0x00FF00;
          masks[2] = bitCount_ == 16 ? 0x001F : 0x0000FF;
          masks[3] = 0;  // the fourth byte of a plain 32-bit pixel is unused
        }
        red_ = Channel(masks[0]);
        green_ = Channel(masks[1]);
        blue_ = Channel(masks[2]);
        alpha_ = Channel(masks[3]);
        // Both 16- and 32-bit pixels are unpacked into 32bppBGRA, so the row handed out is four
        // bytes per pixel.
        info_.format = PixelFormat::k32bppBGRA;
        break;
      case 24:
        info_.format = PixelFormat::k24bppBGR;
        break;
      default:
        return DecodeResult::kBadImage;
    }
    if (const DecodeResult size = CheckFrameSize(info_.width, info_.height, info_.format);
        size != DecodeResult::kOk)
      return size;
    // Stored rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take (72 + 31) / 32 x 4
    // = 12 bytes.
    stride_ = (std::uint64_t{info_.width} * bitCount_ + 31) / 32 * 4;
    return DecodeResult::kOk;
  }

  // Resumes at *complete and stops at wanted, so a caller can take the frame in bands. *complete
  // advances after each finished row, so a failure leaves it at the first row not delivered.
  DecodeResult Decode(RowSink& sink, std::uint32_t wanted, std::uint32_t* complete) override {
    wanted = std::min(wanted, info_.height);
    const bool packed = bitCount_ == 16 || bitCount_ == 32;
    if (packed) fileRow_.resize(stride_);
    for (std::uint32_t y = *complete; y < wanted; ++y) {
      // Maps output row y to its stored position: bottom-up files store the last row first.
      const std::uint32_t stored = topDown_ ? y : info_.height - 1 - y;
      const std::uint64_t offset = pixelOffset_ + stored * stride_;
      std::uint8_t* row = sink.Row(y);
      const std::size_t rowBytes = RowBytes(info_.width, info_.format);
      std::uint8_t* target = packed ? fileRow_.data() : row;
      // Unpacked formats are read straight into the sink row, without the row's padding; 16- and
      // 32-bit rows go through fileRow_ and Unpack.
      const std::size_t wantedBytes = packed ? stride_ : rowBytes;
      std::size_t read = 0;
      if (!source_->ReadAt(offset, target, wantedBytes, &read)) return DecodeResult::kStreamFailed;
      if (read < wantedBytes) return DecodeResult::kBadImage;
      if (packed) Unpack(row);
      *complete = y + 1;
    }
    return DecodeResult::kOk;
  }

 private:
  DecodeResult ReadPalette(std::uint64_t offset, std::uint32_t entrySize, std::uint32_t used) {
    const std::uint32_t most = 1u << bitCount_;
    // A used count of zero or above 2 to the bit count means a full palette: 256 entries for 8
    // bits.
    const std::uint32_t count = used == 0 || used > most ? most : used;
    std::vector<std::uint8_t> bytes(std::size_t{count} * entrySize);
    std::size_t read = 0;
    if (!source_->ReadAt(offset, bytes.data(), bytes.size(), &read))
      return DecodeResult::kStreamFailed;
    if (read < bytes.size()) return DecodeResult::kBadImage;
    info_.palette.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = bytes.data() + std::size_t{i} * entrySize;
      // File entries are B, G, R (then a reserved byte in info headers); they are stored as opaque
      // 0xAARRGGBB.
      info_.palette[i] =
          0xFF000000u | std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
    }
    return DecodeResult::kOk;
  }

  void Unpack(std::uint8_t* row) const {
    const std::uint32_t bytes = bitCount_ / 8;
    for (std::uint32_t x = 0; x < info_.width; ++x) {
      const std::uint8_t* p = fileRow_.data() + std::size_t{x} * bytes;
      const std::uint32_t pixel = bytes == 2 ? Le16(p) : Le32(p);
      std::uint8_t* out = row + std::size_t{x} * 4;
      out[0] = blue_.Read(pixel, 0);
      out[1] = green_.Read(pixel, 0);
      out[2] = red_.Read(pixel, 0);
      // A pixel without an alpha mask is opaque.
      out[3] = alpha_.Read(pixel, 0xFF);
    }
  }

  std::shared_ptr<ByteSource> source_;
  std::uint64_t pixelOffset_ = 0;
  std::uint32_t bitCount_ = 0;
  bool topDown_ = false;
  std::uint64_t stride_ = 0;
  Channel red_, green_, blue_, alpha_;
  std::vector<std::uint8_t> fileRow_;
};

}  // namespace

DecodeResult OpenBmpFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame) {
  return OpenedFrame(std::make_unique<BmpFrame>(source), frame);
}

}  // namespace kx::imaging
