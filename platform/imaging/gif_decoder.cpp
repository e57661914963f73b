// GIF frames on giflib: the first image of the file as 8bppIndexed with its size, its local
// colour table (else the global one) and the transparent index of its graphic control block as
// a palette alpha of 0. GIF states no resolution. Interlaced images are read whole, since their
// rows arrive in four passes.
#include <gif_lib.h>

#include <algorithm>

#include "decoder_formats.h"

namespace kx::imaging {
namespace {

// State that giflib's read callback receives as UserData: a cursor of its own, plus a flag that
// tells a failing source apart from corrupt data.
struct GifInput {
  ByteCursor cursor;
  bool streamFailed = false;
};

// Returns the bytes read, short or 0 at the end of the data. A negative length or a source failure
// sets streamFailed and returns 0.
int ReadGifData(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  std::size_t read = 0;
  if (length < 0 || !input->cursor.Read(buffer, static_cast<std::size_t>(length), &read)) {
    input->streamFailed = true;
    return 0;
  }
  return static_cast<int>(read);
}

class GifFrame final : public FrameDecoder {
 public:
  // source_ is declared before input_, so it is built first and the cursor's reference to *source_
  // is valid.
  explicit GifFrame(std::shared_ptr<ByteSource> source)
      : source_(std::move(source)), input_{ByteCursor(*source_)} {}

  ~GifFrame() override {
    if (gif_) DGifCloseFile(gif_, nullptr);
  }

  DecodeResult Open() {
    int error = 0;
    // The screen header is read through ReadGifData. On failure gif_ stays null, so the destructor
    // closes nothing.
    gif_ = DGifOpen(&input_, ReadGifData, &error);
    if (!gif_) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? DecodeResult::kOutOfMemory : Failure();
    int transparent = NO_TRANSPARENT_COLOR;
    // Skip extensions up to the first image, keeping the transparent index they give.
    for (;;) {
      GifRecordType record;
      if (DGifGetRecordType(gif_, &record) == GIF_ERROR) return Failure();
      if (record == IMAGE_DESC_RECORD_TYPE) break;
      if (record == TERMINATE_RECORD_TYPE) return DecodeResult::kBadImage;
      if (record != EXTENSION_RECORD_TYPE) return DecodeResult::kBadImage;
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return Failure();
      while (block) {
        GraphicsControlBlock control;
        // Only a control block of 4 data bytes is parsed. A later one before the image replaces an
        // earlier transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] == 4 &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent = control.TransparentColor;
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return Failure();
      }
    }
    if (DGifGetImageDesc(gif_) == GIF_ERROR) return Failure();
    const GifImageDesc& image = gif_->Image;
    if (image.Width <= 0 || image.Height <= 0) return DecodeResult::kBadImage;
    info_.width = static_cast<std::uint32_t>(image.Width);
    info_.height = static_cast<std::uint32_t>(image.Height);
    info_.format = PixelFormat::k8bppIndexed;
    if (const DecodeResult size = CheckFrameSize(info_.width, info_.height, info_.format);
        size != DecodeResult::kOk)
      return size;
    const ColorMapObject* colors = image.ColorMap ? image.ColorMap : gif_->SColorMap;
    if (!colors) return DecodeResult::kBadImage;
    // Clamped so the palette never holds more entries than an 8-bit index can reach.
    const int count = std::clamp(colors->ColorCount, 0, 256);
    info_.palette.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const GifColorType& c = colors->Colors[i];
      // With no control block, transparent stays NO_TRANSPARENT_COLOR, which matches no index
      // here, so every entry is opaque.
      const std::uint32_t alpha = i == transparent ? 0 : 0xFF;
      info_.palette[i] =
          alpha << 24 | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
    return DecodeResult::kOk;
  }

  DecodeResult Decode(RowSink& sink, std::uint32_t wanted, std::uint32_t* complete) override {
    // Interlaced rows arrive out of order, so any request decodes the whole image in one call.
    if (gif_->Image.Interlace) wanted = info_.height;
    wanted = std::min(wanted, info_.height);
    if (*complete >= wanted) return DecodeResult::kOk;
    const int width = static_cast<int>(info_.width);
    if (!gif_->Image.Interlace) {
      for (std::uint32_t y = *complete; y < wanted; ++y) {
        // complete advances after each row, so rows before a failing line stay counted.
        if (DGifGetLine(gif_, sink.Row(y), width) == GIF_ERROR) return Failure();
        *complete = y + 1;
      }
      return DecodeResult::kOk;
    }
    // The passes write rows 0, 8, 16…; then 4, 12…; then 2, 6…; then every odd row. Together they
    // write each row once.
    static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
    // complete is set only after all four passes, so a failure partway leaves it unchanged.
    for (int pass = 0; pass < 4; ++pass)
      for (std::uint32_t y = kStart[pass]; y < info_.height; y += kStep[pass])
        if (DGifGetLine(gif_, sink.Row(y), width) == GIF_ERROR) return Failure();
    *complete = info_.height;
    return DecodeResult::kOk;
  }

 private:
  // A giflib error counts as a stream failure when the source failed, else as corrupt data.
  DecodeResult Failure() const {
    return input_.streamFailed ? DecodeResult::kStreamFailed : DecodeResult::kBadImage;
  }

  std::shared_ptr<ByteSource> source_;
  GifInput input_;
  GifFileType* gif_ = nullptr;
};

}  // namespace

DecodeResult OpenGifFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame) {
  return OpenedFrame(std::make_unique<GifFrame>(source), frame);
}

}  // namespace kx::imaging
