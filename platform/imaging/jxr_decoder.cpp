// JPEG XR (HD Photo) frames on jxrlib, in the format the file stores when the table of
// formats in pixel_format.h names it. jxrlib decodes a whole image at once: the frame is
// decoded into one shared buffer on the first request and handed to the rows from there, so
// decoding needs twice the frame's size for a moment. jxrlib asserts on damaged data and
// prints warnings: it runs in a child process (isolated_call.h).
//
// jxrlib's headers bring their own GUID and Windows types: this file includes none of the
// platform's headers.
#include <cstring>

#include <new>

#include "decoder_formats.h"
#include "isolated_call.h"

// After the standard headers: jxrlib defines min and max as macros.
extern "C" {
#include <JXRGlue.h>
}
#undef min
#undef max

namespace kx::imaging {
namespace {

// The encoded image is read into memory; an image coded in more than this is refused.
constexpr std::uint64_t kMaxEncodedBytes = std::uint64_t{1} << 30;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// True when guid is the registry form text ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX").
bool SameGuid(const GUID& guid, const char* text) {
  std::uint8_t bytes[16];
  for (int i = 0, j = 0; i < 16; ++i, j += 2) {
    if (text[j] == '-') ++j;
    bytes[i] = static_cast<std::uint8_t>(HexValue(text[j]) << 4 | HexValue(text[j + 1]));
  }
  const std::uint32_t data1 = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                              std::uint32_t{bytes[2]} << 8 | bytes[3];
  return guid.Data1 == data1 && guid.Data2 == (bytes[4] << 8 | bytes[5]) &&
         guid.Data3 == (bytes[6] << 8 | bytes[7]) && std::memcmp(guid.Data4, bytes + 8, 8) == 0;
}

bool FormatOf(const GUID& guid, PixelFormat* format) {
#define KX_JXR_FORMAT(name, bits, text) \
  if (SameGuid(guid, text)) {           \
    *format = PixelFormat::k##name;     \
    return true;                        \
  }
  KX_PIXEL_FORMATS(KX_JXR_FORMAT)
#undef KX_JXR_FORMAT
  return false;
}

// What the child reads from the header, in shared memory; the profile follows it.
struct JxrHeader {
  std::uint32_t width;
  std::uint32_t height;
  std::int32_t format;  // a PixelFormat, or -1 for a format outside the table
  float dpiX;
  float dpiY;
  std::uint32_t profileSize;
};

constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 22;

// jxrlib's decoder over the encoded bytes; only ever made in an isolated child.
class JxrSession {
 public:
  ~JxrSession() {
    if (decoder) decoder->Release(&decoder);
    if (stream) CloseWS_Memory(&stream);
  }

  bool Open(std::vector<std::uint8_t>& encoded) {
    if (CreateWS_Memory(&stream, encoded.data(), encoded.size()) != WMP_errSuccess ||
        PKImageDecode_Create_WMP(&decoder) != WMP_errSuccess ||
        decoder->Initialize(decoder, stream) != WMP_errSuccess)
      return false;
    // jxrlib decodes past the end of a cut file without a word: the coded image the header
    // states must lie inside the file. (Only the alpha plane's start is checked: jxrlib's own
    // encoder writes a byte count for it that runs past the end.)
    const auto inside = [&](U32 offset, U32 count) {
      return std::uint64_t{offset} + count <= encoded.size();
    };
    const WmpDEMisc& coded = decoder->WMP.wmiDEMisc;
    if (!inside(coded.uImageOffset, coded.uImageByteCount) ||
        (decoder->WMP.bHasAlpha && !inside(coded.uAlphaOffset, 0)))
      return false;
    // Alpha, stored interleaved or as its own plane, is decoded only when asked for.
    decoder->WMP.wmiSCP.uAlphaMode = decoder->WMP.bHasAlpha ? 2 : 0;
    return true;
  }

  bool ReadHeader(JxrHeader* header, std::uint8_t* profile) {
    PKPixelFormatGUID guid;
    I32 width = 0;
    I32 height = 0;
    if (decoder->GetPixelFormat(decoder, &guid) != WMP_errSuccess ||
        decoder->GetSize(decoder, &width, &height) != WMP_errSuccess || width <= 0 || height <= 0)
      return false;
    PixelFormat format;
    header->format = FormatOf(guid, &format) ? static_cast<std::int32_t>(format) : -1;
    header->width = static_cast<std::uint32_t>(width);
    header->height = static_cast<std::uint32_t>(height);
    if (decoder->GetResolution(decoder, &header->dpiX, &header->dpiY) != WMP_errSuccess)
      header->dpiX = header->dpiY = 0;
    U32 size = 0;
    if (decoder->GetColorContext(decoder, nullptr, &size) == WMP_errSuccess && size > 0 &&
        size <= kMaxProfileBytes &&
        decoder->GetColorContext(decoder, profile, &size) == WMP_errSuccess)
      header->profileSize = size;
    return true;
  }

  WMPStream* stream = nullptr;
  PKImageDecode* decoder = nullptr;
};

// jxrlib asserts (and so aborts) on damaged data: it runs only in isolated children.
class JxrFrame final : public FrameDecoder {
 public:
  explicit JxrFrame(std::shared_ptr<ByteSource> source) : source_(std::move(source)) {}

  DecodeResult Open() {
    std::uint64_t size = 0;
    if (!source_->Size(&size)) return DecodeResult::kStreamFailed;
    if (size > kMaxEncodedBytes) return DecodeResult::kTooLarge;
    encoded_.resize(static_cast<std::size_t>(size));
    std::size_t read = 0;
    if (!source_->ReadAt(0, encoded_.data(), encoded_.size(), &read))
      return DecodeResult::kStreamFailed;
    if (read != encoded_.size()) return DecodeResult::kBadImage;

    SharedBuffer shared(sizeof(JxrHeader) + kMaxProfileBytes);
    if (!shared.Data()) return DecodeResult::kOutOfMemory;
    auto* header = new (shared.Data()) JxrHeader{};
    std::uint8_t* profile = shared.Data() + sizeof(JxrHeader);
    if (!RunIsolated([&] {
          JxrSession session;
          return session.Open(encoded_) && session.ReadHeader(header, profile);
        }))
      return DecodeResult::kBadImage;
    if (header->format < 0) return DecodeResult::kUnsupported;
    info_.format = static_cast<PixelFormat>(header->format);
    info_.width = header->width;
    info_.height = header->height;
    if (const DecodeResult result = CheckFrameSize(info_.width, info_.height, info_.format);
        result != DecodeResult::kOk)
      return result;
    info_.dpiX = header->dpiX;
    info_.dpiY = header->dpiY;
    info_.profile.assign(profile, profile + header->profileSize);
    return DecodeResult::kOk;
  }

  DecodeResult Decode(RowSink& sink, std::uint32_t, std::uint32_t* complete) override {
    if (*complete == info_.height) return DecodeResult::kOk;
    const auto rowBytes = static_cast<std::size_t>(RowBytes(info_.width, info_.format));
    // jxrlib writes whole macroblocks: the buffer is padded to 16 rows and 16 columns.
    const std::size_t paddedRow = static_cast<std::size_t>(
        RowBytes(std::uint32_t((info_.width + 15) / 16 * 16), info_.format));
    const std::size_t paddedHeight = (std::size_t{info_.height} + 15) / 16 * 16;
    SharedBuffer pixels(paddedRow * paddedHeight);
    if (!pixels.Data()) return DecodeResult::kOutOfMemory;
    if (!RunIsolated([&] {
          JxrSession session;
          const PKRect rect{0, 0, static_cast<I32>(info_.width), static_cast<I32>(info_.height)};
          return session.Open(encoded_) &&
                 session.decoder->Copy(session.decoder, &rect, pixels.Data(),
                                       static_cast<U32>(paddedRow)) == WMP_errSuccess;
        }))
      return DecodeResult::kBadImage;
    for (std::uint32_t y = 0; y < info_.height; ++y)
      std::memcpy(sink.Row(y), pixels.Data() + y * paddedRow, rowBytes);
    *complete = info_.height;
    return DecodeResult::kOk;
  }

 private:
  std::shared_ptr<ByteSource> source_;
  std::vector<std::uint8_t> encoded_;
};

}  // namespace

DecodeResult OpenJxrFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame) {
  return OpenedFrame(std::make_unique<JxrFrame>(source), frame);
}

}  // namespace kx::imaging
