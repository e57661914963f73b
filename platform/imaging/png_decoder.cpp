// PNG frames on libpng, in the native formats of the table in image_decoder.h.
//
// libpng reports errors by longjmp: every call into it runs inside a Guarded function whose
// frame holds nothing with a destructor, and the callbacks it calls hold nothing either.
#include <png.h>

#include <csetjmp>

#include "decoder_formats.h"

namespace kx::imaging {
namespace {

// streamFailed lets Failure tell a failing source from a cut or damaged file.
struct PngInput {
  ByteCursor cursor;
  bool streamFailed = false;
};

// libpng's read callback: a failing source sets the flag before png_error, and a short read counts
// as truncation. png_error does not return; it ends in PngError's longjmp.
void ReadPngData(png_structp png, png_bytep data, png_size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  std::size_t read = 0;
  if (!input->cursor.Read(data, length, &read)) {
    input->streamFailed = true;
    png_error(png, "read");
  }
  if (read != length) png_error(png, "truncated");
}

// Jumps to the png_jmpbuf set by whichever Guarded function is running, which then returns false.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped.
void PngWarning(png_structp, png_const_charp) {}

// What the header says, in plain fields so that it can be filled under setjmp.
struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colorType;
  // Interlace passes from png_set_interlace_handling: 7 for Adam7, 1 otherwise.
  int passes;
  // True when a tRNS chunk is present; it turns gray and RGB images into images with alpha.
  bool hasTransparency;
  // Row size after the transformations, which Open compares with the native format's row size.
  png_size_t rowBytes;
};

// Chooses the transformations to the native format and reads the header through them.
bool GuardedReadHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->bitDepth = png_get_bit_depth(png, info);
  header->colorType = png_get_color_type(png, info);
  header->hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const int type = header->colorType;
  // PNG stores 16-bit samples big-endian; the native formats are little-endian.
  if (header->bitDepth == 16) png_set_swap(png);
  if (type != PNG_COLOR_TYPE_PALETTE) {
    const bool gray = (type & PNG_COLOR_MASK_COLOR) == 0;
    // Gray with alpha or with tRNS is widened to 8-bit RGB so that it fits the BGRA or RGBA format
    // NativeFormat picks; palettes keep their indices.
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || header->hasTransparency;
    if (alpha) {
      if (gray) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
      }
      if (header->hasTransparency) png_set_tRNS_to_alpha(png);
    }
    // Only 8-bit colour or alpha rows are put in BGR order; 16-bit rows stay RGB, as k48bppRGB and
    // k64bppRGBA are, and plain gray needs no reordering.
    if ((!gray || alpha) && header->bitDepth <= 8) png_set_bgr(png);
  }
  // Must be set before png_read_update_info so that row sizes and pass counts reflect it.
  header->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool GuardedReadRows(png_structp png, png_bytepp rows, png_uint_32 count) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_rows(png, rows, nullptr, count);
  return true;
}

// Reads every pass of an interlaced image into all the rows at once.
bool GuardedReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Mirrors the transformations of GuardedReadHeader: e.g. 2-bit gray with tRNS is widened to 8-bit
// RGB with alpha and becomes k32bppBGRA, while 16-bit RGB without tRNS stays k48bppRGB.
PixelFormat NativeFormat(const PngHeader& header) {
  const int depth = header.bitDepth;
  switch (header.colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      return depth == 1   ? PixelFormat::k1bppIndexed
             : depth == 2 ? PixelFormat::k2bppIndexed
             : depth == 4 ? PixelFormat::k4bppIndexed
                          : PixelFormat::k8bppIndexed;
    case PNG_COLOR_TYPE_GRAY:
      if (header.hasTransparency)
        return depth == 16 ? PixelFormat::k64bppRGBA : PixelFormat::k32bppBGRA;
      return depth == 1   ? PixelFormat::kBlackWhite
             : depth == 2 ? PixelFormat::k2bppGray
             : depth == 4 ? PixelFormat::k4bppGray
             : depth == 8 ? PixelFormat::k8bppGray
                          : PixelFormat::k16bppGray;
    case PNG_COLOR_TYPE_RGB:
      if (header.hasTransparency)
        return depth == 16 ? PixelFormat::k64bppRGBA : PixelFormat::k32bppBGRA;
      return depth == 16 ? PixelFormat::k48bppRGB : PixelFormat::k24bppBGR;
    default:  // gray + alpha, RGBA
      return depth == 16 ? PixelFormat::k64bppRGBA : PixelFormat::k32bppBGRA;
  }
}

class PngFrame final : public FrameDecoder {
 public:
  explicit PngFrame(std::shared_ptr<ByteSource> source)
      : source_(std::move(source)), input_{ByteCursor(*source_)} {}

  ~PngFrame() override { png_destroy_read_struct(&png_, &pngInfo_, nullptr); }

  // The read and info structs are created here, not in the constructor, so that a failed
  // allocation can be reported as kOutOfMemory.
  DecodeResult Open() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png_) return DecodeResult::kOutOfMemory;
    pngInfo_ = png_create_info_struct(png_);
    if (!pngInfo_) return DecodeResult::kOutOfMemory;
    png_set_read_fn(png_, &input_, ReadPngData);
    if (!GuardedReadHeader(png_, pngInfo_, &header_)) return Failure();
    info_.width = header_.width;
    info_.height = header_.height;
    info_.format = NativeFormat(header_);
    if (const DecodeResult size = CheckFrameSize(info_.width, info_.height, info_.format);
        size != DecodeResult::kOk)
      return size;
    // Any combination whose transformed row size differs from the native format's is refused
    // instead of being read into rows of the wrong size.
    if (header_.rowBytes != RowBytes(info_.width, info_.format)) return DecodeResult::kUnsupported;
    ReadPalette();
    ReadProfile();
    ReadResolution();
    return DecodeResult::kOk;
  }

  DecodeResult Decode(RowSink& sink, std::uint32_t wanted, std::uint32_t* complete) override {
    // Interlaced rows are refined by every pass: the whole image is read at once.
    if (header_.passes > 1) wanted = info_.height;
    if (wanted > info_.height) wanted = info_.height;
    if (*complete >= wanted) return DecodeResult::kOk;
    // An interlaced image gets pointers to every row and is read in one call; *complete then
    // equals the height, so later calls stop at the check above.
    std::vector<png_bytep> rows(header_.passes > 1 ? info_.height : wanted - *complete);
    for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = sink.Row(*complete + i);
    const bool read = header_.passes > 1 ? GuardedReadImage(png_, rows.data())
                                         : GuardedReadRows(png_, rows.data(),
                                                           static_cast<png_uint_32>(rows.size()));
    if (!read) return Failure();
    *complete = wanted;
    return DecodeResult::kOk;
  }

 private:
  DecodeResult Failure() const {
    return input_.streamFailed ? DecodeResult::kStreamFailed : DecodeResult::kBadImage;
  }

  // Entries are packed as ARGB; entries past the tRNS count are opaque, so 4 colours with 2 alpha
  // values leave entries 2 and 3 at 0xFF.
  void ReadPalette() {
    png_colorp colors = nullptr;
    int count = 0;
    if (header_.colorType != PNG_COLOR_TYPE_PALETTE ||
        !png_get_PLTE(png_, pngInfo_, &colors, &count))
      return;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (header_.hasTransparency) png_get_tRNS(png_, pngInfo_, &alphas, &alphaCount, nullptr);
    info_.palette.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::uint32_t alpha = i < alphaCount ? alphas[i] : 0xFF;
      info_.palette[i] = alpha << 24 | std::uint32_t{colors[i].red} << 16 |
                         std::uint32_t{colors[i].green} << 8 | colors[i].blue;
    }
  }

  // png_get_iCCP gives the profile already decompressed, so its bytes are copied as they stand.
  void ReadProfile() {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png_, pngInfo_, &name, &compression, &profile, &length) && profile)
      info_.profile.assign(profile, profile + length);
  }

  // Only a metre unit gives a resolution: dots per metre times 0.0254, so 3780 becomes 96.012 dpi.
  // Without pHYs, or with an unknown unit, dpiX and dpiY stay as they were.
  void ReadResolution() {
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    if (png_get_pHYs(png_, pngInfo_, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
      info_.dpiX = x * 0.0254;
      info_.dpiY = y * 0.0254;
    }
  }

  std::shared_ptr<ByteSource> source_;
  PngInput input_;
  png_structp png_ = nullptr;
  png_infop pngInfo_ = nullptr;
  PngHeader header_{};
};

}  // namespace

DecodeResult OpenPngFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame) {
  return OpenedFrame(std::make_unique<PngFrame>(source), frame);
}

}  // namespace kx::imaging
