// TIFF images on libtiff: every directory is a frame. Strips and tiles of contiguous samples
// are read in their native format (table in image_decoder.h); other layouts (separate planes,
// YCbCr without JPEG compression, LAB, odd depths) go through libtiff's RGBA reader and come
// out as 32bppPBGRA, since that reader premultiplies alpha. Errors and warnings go to handlers
// of this file that keep them quiet.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "decoder_formats.h"

namespace kx::imaging {
namespace {

// The directory count is bounded so that a chain of directories cannot keep a caller busy.
constexpr std::uint32_t kMaxDirectories = 4096;
// libtiff refuses any single allocation beyond this (strips, tiles, tag data).
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{256} << 20;

// Read position shared by ReadTiff and SeekTiff; each TiffHandle owns one, so open frames do not
// move each other's position.
struct TiffInput {
  ByteSource* source;
  std::uint64_t position;
};

// Reads at the stored position and advances it by the bytes actually read, so a short read near
// the end returns the shorter count; a negative size or failing source gives -1.
tmsize_t ReadTiff(thandle_t handle, void* buffer, tmsize_t size) {
  auto* input = static_cast<TiffInput*>(handle);
  std::size_t read = 0;
  if (size < 0 ||
      !input->source->ReadAt(input->position, buffer, static_cast<std::size_t>(size), &read))
    return -1;
  input->position += read;
  return static_cast<tmsize_t>(read);
}

// The file is opened read-only; every write is refused.
tmsize_t WriteTiff(thandle_t, void*, tmsize_t) { return -1; }

// The new position is base plus offset, with base 0, the current position or the source size; a
// position past the end is kept, and later reads there come back short.
toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
  auto* input = static_cast<TiffInput*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = input->position;
  if (whence == SEEK_END && !input->source->Size(&base)) return static_cast<toff_t>(-1);
  input->position = base + offset;
  return input->position;
}

// Nothing to close: the source is held by TiffHandle's shared_ptr.
int CloseTiff(thandle_t) { return 0; }

// Reports 0 when the source cannot tell its size.
toff_t SizeTiff(thandle_t handle) {
  std::uint64_t size = 0;
  static_cast<TiffInput*>(handle)->source->Size(&size);
  return size;
}

// No mapping: together with the "m" open mode libtiff only ever reads through ReadTiff.
int MapTiff(thandle_t, void**, toff_t*) { return 0; }
void UnmapTiff(thandle_t, void*, toff_t) {}

// Swallows errors and warnings; returning nonzero keeps libtiff's global handlers from being
// called as well.
int QuietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// An open TIFF over the source with its own read position.
class TiffHandle {
 public:
  // On any failure tiff_ stays null, and callers check Get() before use. input_ follows source_ in
  // declaration order, so source_.get() is already set.
  explicit TiffHandle(std::shared_ptr<ByteSource> source)
      : source_(std::move(source)), input_{source_.get(), 0} {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    // "m": the source is read, never mapped.
    tiff_ = TIFFClientOpenExt("image", "rm", &input_, ReadTiff, WriteTiff, SeekTiff, CloseTiff,
                              SizeTiff, MapTiff, UnmapTiff, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffHandle() {
    if (tiff_) TIFFClose(tiff_);
  }
  // tiff_ holds a pointer to this object's input_; a copy would read through the other's position
  // and close the same TIFF twice.
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;

  TIFF* Get() const { return tiff_; }

 private:
  std::shared_ptr<ByteSource> source_;
  TiffInput input_;
  TIFF* tiff_ = nullptr;
};

// How a row as libtiff gives it becomes a row of the native format.
enum class Conversion {
  kCopy,
  kInvert8,        // min-is-white, packed or 8-bit
  kInvert16,       // min-is-white, 16-bit
  kSwapRedBlue3,   // RGB to BGR
  kSwapRedBlue4,   // RGBA to BGRA
  kGrayAlpha8,     // gray, alpha to BGRA
  kGrayAlpha16,    // gray, alpha to RGBA, 16-bit
  kWidenFloatRgb,  // three floats to four
  kRgbaReader,     // libtiff's RGBA reader
};

// A native format together with the conversion that fills it from libtiff's rows.
struct Layout {
  PixelFormat format;
  Conversion conversion;
};

// rowBytes is the size of a target row; width serves the per-pixel conversions. Inverting packed
// bytes inverts every sample, so 8-bit min-is-white 0x10 becomes 0xEF and eight 1-bit pixels flip
// at once.
void ConvertRow(Conversion conversion, const std::uint8_t* source, std::uint8_t* target,
                std::uint32_t width, std::size_t rowBytes) {
  switch (conversion) {
    case Conversion::kCopy:
    // Rows of the RGBA reader are unpacked by DecodeRgbaBand; here they are only copied.
    case Conversion::kRgbaReader:
      std::memcpy(target, source, rowBytes);
      break;
    case Conversion::kInvert8:
      for (std::size_t i = 0; i < rowBytes; ++i) target[i] = static_cast<std::uint8_t>(~source[i]);
      break;
    case Conversion::kInvert16:
      // Samples are copied in and out so that no unaligned 16-bit access is made; 0x1234 becomes
      // 0xEDCB.
      for (std::size_t i = 0; i < rowBytes; i += 2) {
        std::uint16_t value;
        std::memcpy(&value, source + i, 2);
        value = static_cast<std::uint16_t>(0xFFFF - value);
        std::memcpy(target + i, &value, 2);
      }
      break;
    case Conversion::kSwapRedBlue3:
    case Conversion::kSwapRedBlue4: {
      const std::size_t step = conversion == Conversion::kSwapRedBlue3 ? 3 : 4;
      // Stops once fewer than step bytes remain, so trailing bytes of a row are never read past.
      for (std::size_t i = 0; i + step <= rowBytes; i += step) {
        target[i] = source[i + 2];
        target[i + 1] = source[i + 1];
        target[i + 2] = source[i];
        if (step == 4) target[i + 3] = source[i + 3];
      }
      break;
    }
    // The gray byte fills blue, green and red and alpha goes fourth: (0x80, 0xC0) becomes 80 80 80
    // C0.
    case Conversion::kGrayAlpha8:
      for (std::uint32_t x = 0; x < width; ++x) {
        std::memset(target + 4 * x, source[2 * x], 3);
        target[4 * x + 3] = source[2 * x + 1];
      }
      break;
    // Four source bytes per pixel (gray, alpha) become eight: gray in the three colour slots,
    // alpha in the last.
    case Conversion::kGrayAlpha16:
      for (std::uint32_t x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) std::memcpy(target + 8 * x + 2 * c, source + 4 * x, 2);
        std::memcpy(target + 8 * x + 6, source + 4 * x + 2, 2);
      }
      break;
    // Twelve bytes of RGB floats become sixteen, with an alpha of 1.0 appended for
    // k128bppRGBFloat.
    case Conversion::kWidenFloatRgb:
      for (std::uint32_t x = 0; x < width; ++x) {
        const float one = 1.0f;
        std::memcpy(target + 16 * x, source + 12 * x, 12);
        std::memcpy(target + 16 * x + 12, &one, 4);
      }
      break;
  }
}

// TIFFGetFieldDefaulted also supplies libtiff's default for a missing tag; fallback is used only
// when neither exists. T must match the tag's type, since libtiff writes through the pointer.
template <class T>
T Field(TIFF* tiff, ttag_t tag, T fallback) {
  T value = fallback;
  if (!TIFFGetFieldDefaulted(tiff, tag, &value)) return fallback;
  return value;
}

// Every depth other than 1, 2 and 4 maps to eight; callers pass only 8 in that case.
PixelFormat ByDepth(std::uint16_t bits, PixelFormat one, PixelFormat two, PixelFormat four,
                    PixelFormat eight) {
  return bits == 1 ? one : bits == 2 ? two : bits == 4 ? four : eight;
}

// The native layout of the current directory, or the RGBA reader's when there is none.
Layout ChooseLayout(TIFF* tiff) {
  // A missing photometric tag becomes 0xFFFF, which falls to the default case and so to the RGBA
  // reader.
  const auto photometric = Field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0xFFFF);
  const auto samples = Field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  const auto bits = Field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  const auto sampleFormat = Field<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  const auto planar = Field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::uint16_t extraCount = 0;
  std::uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  // Only the first extra sample decides between premultiplied and straight alpha.
  const bool associated = extraCount > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
  const bool integer = sampleFormat == SAMPLEFORMAT_UINT;
  const bool ieee = sampleFormat == SAMPLEFORMAT_IEEEFP;
  const Layout reader{PixelFormat::k32bppPBGRA, Conversion::kRgbaReader};
  // Separate planes cannot be read as contiguous rows; with a single sample the planar setting
  // makes no difference.
  if (planar != PLANARCONFIG_CONTIG && samples > 1) return reader;

  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: {
      const bool white = photometric == PHOTOMETRIC_MINISWHITE;
      if (samples == 1 && integer && (bits == 1 || bits == 2 || bits == 4 || bits == 8))
        return {ByDepth(bits, PixelFormat::kBlackWhite, PixelFormat::k2bppGray,
                        PixelFormat::k4bppGray, PixelFormat::k8bppGray),
                white ? Conversion::kInvert8 : Conversion::kCopy};
      if (samples == 1 && integer && bits == 16)
        return {PixelFormat::k16bppGray, white ? Conversion::kInvert16 : Conversion::kCopy};
      // Float and half gray, and gray with alpha, are taken natively only for min-is-black, as no
      // conversion inverts them.
      if (samples == 1 && ieee && !white && bits == 32)
        return {PixelFormat::k32bppGrayFloat, Conversion::kCopy};
      if (samples == 1 && ieee && !white && bits == 16)
        return {PixelFormat::k16bppGrayHalf, Conversion::kCopy};
      if (samples == 2 && integer && !white && bits == 8)
        return {associated ? PixelFormat::k32bppPBGRA : PixelFormat::k32bppBGRA,
                Conversion::kGrayAlpha8};
      if (samples == 2 && integer && !white && bits == 16)
        return {associated ? PixelFormat::k64bppPRGBA : PixelFormat::k64bppRGBA,
                Conversion::kGrayAlpha16};
      break;
    }
    case PHOTOMETRIC_PALETTE:
      if (samples == 1 && integer && (bits == 1 || bits == 2 || bits == 4 || bits == 8))
        return {ByDepth(bits, PixelFormat::k1bppIndexed, PixelFormat::k2bppIndexed,
                        PixelFormat::k4bppIndexed, PixelFormat::k8bppIndexed),
                Conversion::kCopy};
      break;
    case PHOTOMETRIC_RGB:
      // 8-bit RGB and RGBA are swapped into BGR order; 16-bit and float rows are already in the
      // order of their formats.
      if (samples == 3 && integer && bits == 8)
        return {PixelFormat::k24bppBGR, Conversion::kSwapRedBlue3};
      if (samples == 3 && integer && bits == 16) return {PixelFormat::k48bppRGB, Conversion::kCopy};
      if (samples == 3 && ieee && bits == 16)
        return {PixelFormat::k48bppRGBHalf, Conversion::kCopy};
      if (samples == 3 && ieee && bits == 32)
        return {PixelFormat::k128bppRGBFloat, Conversion::kWidenFloatRgb};
      if (samples == 4 && integer && bits == 8)
        return {associated ? PixelFormat::k32bppPBGRA : PixelFormat::k32bppBGRA,
                Conversion::kSwapRedBlue4};
      if (samples == 4 && integer && bits == 16)
        return {associated ? PixelFormat::k64bppPRGBA : PixelFormat::k64bppRGBA, Conversion::kCopy};
      if (samples == 4 && ieee && bits == 16 && !associated)
        return {PixelFormat::k64bppRGBAHalf, Conversion::kCopy};
      if (samples == 4 && ieee && bits == 32)
        return {associated ? PixelFormat::k128bppPRGBAFloat : PixelFormat::k128bppRGBAFloat,
                Conversion::kCopy};
      break;
    case PHOTOMETRIC_SEPARATED:
      // Only CMYK ink sets with unsigned integer samples are native; other separated images go to
      // the reader.
      if (Field<std::uint16_t>(tiff, TIFFTAG_INKSET, INKSET_CMYK) != INKSET_CMYK || !integer) break;
      if (samples == 4 && bits == 8) return {PixelFormat::k32bppCMYK, Conversion::kCopy};
      if (samples == 4 && bits == 16) return {PixelFormat::k64bppCMYK, Conversion::kCopy};
      if (samples == 5 && bits == 8) return {PixelFormat::k40bppCMYKAlpha, Conversion::kCopy};
      if (samples == 5 && bits == 16) return {PixelFormat::k80bppCMYKAlpha, Conversion::kCopy};
      break;
    default:
      break;
  }
  // Everything unmatched, such as LAB, uncompressed YCbCr or 12-bit samples, goes through the RGBA
  // reader.
  return reader;
}

// Each frame owns its own TiffHandle, so its directory and read position belong to it alone.
class TiffFrame final : public FrameDecoder {
 public:
  explicit TiffFrame(std::shared_ptr<ByteSource> source) : tiff_(std::move(source)) {}

  // The reader is ended only when StartReading began it; the destructor body runs before tiff_ is
  // closed.
  ~TiffFrame() override {
    if (readerStarted_) TIFFRGBAImageEnd(&reader_);
  }

  // Directory 0 is the one opened with the file; others are selected by index. The JPEG colour
  // mode is set before the layout is chosen, and StartReading runs before the palette, profile and
  // resolution are read.
  DecodeResult Open(std::uint32_t index) {
    TIFF* tiff = tiff_.Get();
    if (!tiff) return DecodeResult::kBadImage;
    if (index > 0 && !TIFFSetDirectory(tiff, static_cast<tdir_t>(index)))
      return DecodeResult::kFrameMissing;
    // JPEG-compressed YCbCr is handed out as RGB by libtiff's JPEG codec.
    if (Field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == COMPRESSION_JPEG &&
        Field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0) == PHOTOMETRIC_YCBCR) {
      // The tags still say YCbCr after this, so rgbFromYCbCr_ sends the frame to RgbLayout instead
      // of ChooseLayout, which would hand YCbCr to the reader.
      TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      rgbFromYCbCr_ = true;
    }
    // A missing width or height reads as 0 and is left to CheckFrameSize.
    info_.width = Field<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
    info_.height = Field<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
    layout_ = rgbFromYCbCr_ ? RgbLayout(tiff) : ChooseLayout(tiff);
    info_.format = layout_.format;
    if (const DecodeResult size = CheckFrameSize(info_.width, info_.height, info_.format);
        size != DecodeResult::kOk)
      return size;
    rowBytes_ = static_cast<std::size_t>(RowBytes(info_.width, info_.format));
    if (const DecodeResult result = StartReading(tiff); result != DecodeResult::kOk) return result;
    // An indexed frame without a usable colour map is refused.
    if (IsIndexed(info_.format) && !ReadPalette(tiff)) return DecodeResult::kBadImage;
    ReadProfile(tiff);
    ReadResolution(tiff);
    return DecodeResult::kOk;
  }

  // Works band by band until wanted is reached: one row per scanline, a tile's height per tile
  // row, up to kReaderBand rows per reader call. Bands may pass wanted: with 16-row tiles and
  // wanted 10, *complete becomes 16.
  DecodeResult Decode(RowSink& sink, std::uint32_t wanted, std::uint32_t* complete) override {
    if (wanted > info_.height) wanted = info_.height;
    while (*complete < wanted) {
      const DecodeResult result = layout_.conversion == Conversion::kRgbaReader
                                      ? DecodeRgbaBand(sink, complete)
                                  : tiled_ ? DecodeTileBand(sink, complete)
                                           : DecodeScanline(sink, complete);
      if (result != DecodeResult::kOk) return result;
    }
    return DecodeResult::kOk;
  }

 private:
  // Rows fetched from the RGBA reader per call, bounding the raster to width * 64 pixels.
  static constexpr std::uint32_t kReaderBand = 64;

  static bool IsIndexed(PixelFormat format) {
    return format == PixelFormat::k1bppIndexed || format == PixelFormat::k2bppIndexed ||
           format == PixelFormat::k4bppIndexed || format == PixelFormat::k8bppIndexed;
  }

  // libtiff's JPEG codec delivers 3-sample 8-bit images as RGB rows; anything else goes to the
  // RGBA reader.
  static Layout RgbLayout(TIFF* tiff) {
    if (Field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 0) == 3 &&
        Field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 0) == 8)
      return {PixelFormat::k24bppBGR, Conversion::kSwapRedBlue3};
    return {PixelFormat::k32bppPBGRA, Conversion::kRgbaReader};
  }

  DecodeResult StartReading(TIFF* tiff) {
    if (layout_.conversion == Conversion::kRgbaReader) {
      char message[1024];
      // TIFFRGBAImageOK rejects images the reader cannot handle; libtiff writes its reason into
      // the 1024-byte message.
      if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&reader_, tiff, 0, message))
        return DecodeResult::kUnsupported;
      readerStarted_ = true;
      // Rows come out top first whatever the file's orientation, matching the sink's row order.
      reader_.req_orientation = ORIENTATION_TOPLEFT;
      return DecodeResult::kOk;
    }
    // The bytes libtiff gives for a row of the file's samples.
    const std::uint16_t samples = Field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const std::uint16_t bits = Field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    // Packed bytes per row of the file's samples: width 100 with 3 samples of 8 bits gives 300;
    // width 10 at 1 bit gives 2. A scanline size that differs, as with subsampling, is refused.
    const std::uint64_t sourceRow = (std::uint64_t{info_.width} * samples * bits + 7) / 8;
    if (static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) != sourceRow)
      return DecodeResult::kUnsupported;
    sourceRowBytes_ = static_cast<std::size_t>(sourceRow);
    tiled_ = TIFFIsTiled(tiff) != 0;
    if (tiled_) {
      tileWidth_ = Field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0);
      tileHeight_ = Field<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 0);
      const tmsize_t tileRow = TIFFTileRowSize(tiff);
      // Tile widths whose rows do not end on a byte boundary are refused, since tile columns are
      // placed at byte offsets.
      if (tileWidth_ == 0 || tileHeight_ == 0 || tileRow <= 0 ||
          std::uint64_t{tileWidth_} * samples * bits % 8 != 0)
        return DecodeResult::kBadImage;
      // The same bound libtiff applies to single allocations is checked before tile_ is sized.
      if (TIFFTileSize64(tiff) > static_cast<std::uint64_t>(kMaxTiffAllocation))
        return DecodeResult::kTooLarge;
      tileRowBytes_ = static_cast<std::size_t>(tileRow);
      // The band of source rows a row of tiles covers.
      const std::uint32_t bandRows = std::min(tileHeight_, info_.height);
      if (std::uint64_t{bandRows} * sourceRowBytes_ > kMaxFrameBytes)
        return DecodeResult::kTooLarge;
    }
    return DecodeResult::kOk;
  }

  // Rows are asked for in increasing order from *complete, which compressed strips need from
  // TIFFReadScanline.
  DecodeResult DecodeScanline(RowSink& sink, std::uint32_t* complete) {
    scratch_.resize(sourceRowBytes_);
    // TIFFReadScanline returns 1 on success.
    if (TIFFReadScanline(tiff_.Get(), scratch_.data(), *complete, 0) != 1)
      return DecodeResult::kBadImage;
    ConvertRow(layout_.conversion, scratch_.data(), sink.Row(*complete), info_.width, rowBytes_);
    ++*complete;
    return DecodeResult::kOk;
  }

  // Reads every tile in the tile row at top, copies each tile's rows into their column of scratch_
  // and converts the band. Width 100, 64-pixel tiles, 3 samples of 8 bits: sourceRowBytes_ 300 and
  // columnBytes 192, so column 0 fills bytes 0 to 191 and column 1 only 108 bytes, cutting the
  // tile's padding. The tile's rows are taken from its first, so top is expected at a tile
  // boundary.
  DecodeResult DecodeTileBand(RowSink& sink, std::uint32_t* complete) {
    TIFF* tiff = tiff_.Get();
    const std::uint32_t top = *complete;
    const std::uint32_t rows = std::min(tileHeight_, info_.height - top);
    const auto tileSize = static_cast<std::size_t>(TIFFTileSize64(tiff));
    tile_.resize(tileSize);
    // scratch_ is reused across bands and zero-filled for each one.
    scratch_.assign(std::size_t{rows} * sourceRowBytes_, 0);
    const std::size_t columnBytes = tileRowBytes_;
    for (std::uint32_t x = 0, column = 0; x < info_.width; x += tileWidth_, ++column) {
      if (TIFFReadTile(tiff, tile_.data(), x, top, 0, 0) < 0) return DecodeResult::kBadImage;
      const std::size_t offset = column * columnBytes;
      const std::size_t length = std::min(columnBytes, sourceRowBytes_ - offset);
      for (std::uint32_t r = 0; r < rows; ++r)
        std::memcpy(scratch_.data() + r * sourceRowBytes_ + offset, tile_.data() + r * columnBytes,
                    length);
    }
    for (std::uint32_t r = 0; r < rows; ++r)
      ConvertRow(layout_.conversion, scratch_.data() + r * sourceRowBytes_, sink.Row(top + r),
                 info_.width, rowBytes_);
    *complete = top + rows;
    return DecodeResult::kOk;
  }

  // Reads up to kReaderBand rows starting at top through row_offset; each packed raster pixel is
  // unpacked with libtiff's TIFFGet macros into blue, green, red and alpha bytes, the layout of
  // 32bppPBGRA.
  DecodeResult DecodeRgbaBand(RowSink& sink, std::uint32_t* complete) {
    const std::uint32_t top = *complete;
    const std::uint32_t rows = std::min(kReaderBand, info_.height - top);
    std::vector<std::uint32_t> raster(std::size_t{info_.width} * rows);
    reader_.row_offset = static_cast<int>(top);
    reader_.col_offset = 0;
    if (!TIFFRGBAImageGet(&reader_, raster.data(), info_.width, rows))
      return DecodeResult::kBadImage;
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::uint8_t* target = sink.Row(top + r);
      const std::uint32_t* source = raster.data() + std::size_t{r} * info_.width;
      for (std::uint32_t x = 0; x < info_.width; ++x) {
        target[4 * x] = static_cast<std::uint8_t>(TIFFGetB(source[x]));
        target[4 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(source[x]));
        target[4 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(source[x]));
        target[4 * x + 3] = static_cast<std::uint8_t>(TIFFGetA(source[x]));
      }
    }
    *complete = top + rows;
    return DecodeResult::kOk;
  }

  // The colour map holds 2^bits entries, 256 for 8 bits. When every entry is at most 255 the
  // values are taken as they are; otherwise each keeps its high byte, so 0xFFFF gives 0xFF. All
  // entries are opaque.
  bool ReadPalette(TIFF* tiff) {
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
      return false;
    const std::size_t count = std::size_t{1}
                              << Field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    // Some writers store 8-bit values in the 16-bit map.
    bool eightBit = true;
    for (std::size_t i = 0; i < count; ++i)
      if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
    const int shift = eightBit ? 0 : 8;
    info_.palette.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      info_.palette[i] = 0xFF000000u | std::uint32_t(red[i] >> shift) << 16 |
                         std::uint32_t(green[i] >> shift) << 8 | std::uint32_t(blue[i] >> shift);
    return true;
  }

  void ReadProfile(TIFF* tiff) {
    std::uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) && data && size)
      info_.profile.assign(static_cast<std::uint8_t*>(data),
                           static_cast<std::uint8_t*>(data) + size);
  }

  // Both resolutions must be present and positive, NaN included as not positive; a unit of none
  // leaves dpiX and dpiY as they were. Centimetres are multiplied by 2.54, so 118.11 gives about
  // 300 dpi.
  void ReadResolution(TIFF* tiff) {
    float x = 0;
    float y = 0;
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) ||
        !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y))
      return;
    const auto unit = Field<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (unit == RESUNIT_NONE || !(x > 0) || !(y > 0)) return;
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    info_.dpiX = x * scale;
    info_.dpiY = y * scale;
  }

  TiffHandle tiff_;
  Layout layout_{};
  // Set when libtiff's JPEG codec turns YCbCr into RGB rows.
  bool rgbFromYCbCr_ = false;
  bool tiled_ = false;
  std::size_t rowBytes_ = 0;
  // Bytes of one row as libtiff reads it; rowBytes_ is the size of the converted row in the sink.
  std::size_t sourceRowBytes_ = 0;
  // Bytes of one row of one tile, and also the byte offset from one tile column to the next in
  // scratch_.
  std::size_t tileRowBytes_ = 0;
  std::uint32_t tileWidth_ = 0;
  std::uint32_t tileHeight_ = 0;
  // A band of source rows for tiles, or one row for scanlines.
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> tile_;
  TIFFRGBAImage reader_{};
  bool readerStarted_ = false;
};

// Frame count is fixed when the container is made; each OpenFrame opens the file again in a new
// TiffFrame.
class TiffContainer final : public ImageContainer {
 public:
  TiffContainer(std::shared_ptr<ByteSource> source, std::uint32_t frames)
      : source_(std::move(source)), frames_(frames) {}

  std::uint32_t FrameCount() const override { return frames_; }

  DecodeResult OpenFrame(std::uint32_t index, std::unique_ptr<FrameDecoder>* frame) override {
    if (index >= frames_) return DecodeResult::kFrameMissing;
    auto tiff = std::make_unique<TiffFrame>(source_);
    if (const DecodeResult result = tiff->Open(index); result != DecodeResult::kOk) return result;
    *frame = std::move(tiff);
    return DecodeResult::kOk;
  }

 private:
  std::shared_ptr<ByteSource> source_;
  std::uint32_t frames_;
};

}  // namespace

// Counts directories by walking them: the first is read on open, so the count starts at 1, and
// each further TIFFReadDirectory adds one; 3 directories give 3. The count stops at
// kMaxDirectories.
DecodeResult OpenTiff(std::shared_ptr<ByteSource> source,
                      std::unique_ptr<ImageContainer>* container) {
  std::uint32_t frames = 0;
  {
    // The handle lives only in this block and is closed before the container is made.
    TiffHandle tiff(source);
    if (!tiff.Get()) return DecodeResult::kBadImage;
    do {
      ++frames;
    } while (frames < kMaxDirectories && TIFFReadDirectory(tiff.Get()));
  }
  *container = std::make_unique<TiffContainer>(std::move(source), frames);
  return DecodeResult::kOk;
}

}  // namespace kx::imaging
