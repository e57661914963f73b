// JPEG frames on libjpeg-turbo: gray as 8bppGray, colour as 24bppBGR, CMYK and YCCK as
// 32bppCMYK (Adobe's inverted values turned back), the embedded ICC profile, and the
// resolution of the JFIF header or, without one, of the Exif block.
//
// libjpeg reports errors through error_exit, which longjmps: every call into it runs inside a
// Guarded function whose frame holds nothing with a destructor.
#include <cstdio>  // jpeglib.h needs FILE
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "decoder_formats.h"
#include "exif_resolution.h"

namespace kx::imaging {
namespace {

// Size of the buffer FillInput refills; each refill asks the cursor for up to this many bytes, and
// fewer arrive only near the end of the data or on a failed read.
constexpr std::size_t kInputBufferSize = 16384;

// manager comes first so that cinfo->err, which points at it, can be cast back to the whole struct
// in ExitOnError to reach jump.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// manager comes first so that cinfo->src can be cast back to the whole struct in FillInput and
// SkipInput. streamFailed lets Failure tell a failing source (kStreamFailed) from damaged or cut
// data (kBadImage).
struct JpegInput {
  jpeg_source_mgr manager;
  ByteCursor cursor;
  bool streamFailed;
  JOCTET buffer[kInputBufferSize];
};

// Takes the place of libjpeg's default error_exit: control returns to the setjmp of whichever
// Guarded function is running, which then returns false.
[[noreturn]] void ExitOnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}
// Warnings and trace messages are dropped; only error_exit ends a call.
void IgnoreMessage(j_common_ptr) {}

// Nothing to prepare or release here: the buffer and cursor live in JpegInput for the frame's
// whole life.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The end of the data is an error, not the grey rest of the image libjpeg would make up.
boolean FillInput(j_decompress_ptr cinfo) {
  auto* input = reinterpret_cast<JpegInput*>(cinfo->src);
  std::size_t read = 0;
  // Bytes read before a failure are still handed to libjpeg; the flag only decides which result
  // Failure reports later.
  if (!input->cursor.Read(input->buffer, kInputBufferSize, &read)) input->streamFailed = true;
  // Zero bytes means end or failure: ERREXIT goes through ExitOnError and never returns here.
  if (read == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
  input->manager.next_input_byte = input->buffer;
  input->manager.bytes_in_buffer = read;
  return TRUE;
}

// Within the buffer the read pointer just advances. Beyond it the cursor, which already stands
// past the buffered bytes, seeks over the remainder; e.g. 100 bytes buffered and a skip of 300
// moves the cursor 200 further and empties the buffer, so the next byte needed calls FillInput.
void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* input = reinterpret_cast<JpegInput*>(cinfo->src);
  // Zero and negative counts are ignored.
  if (count <= 0) return;
  const auto skip = static_cast<std::size_t>(count);
  if (skip <= input->manager.bytes_in_buffer) {
    input->manager.next_input_byte += skip;
    input->manager.bytes_in_buffer -= skip;
    return;
  }
  input->cursor.Seek(input->cursor.Position() + (skip - input->manager.bytes_in_buffer));
  input->manager.bytes_in_buffer = 0;
}

struct JpegHeader {
  JOCTET* profile;  // from jpeg_read_icc_profile, freed with free()
  unsigned int profileSize;
};

// Creates the decompressor, attaches the source and keeps APP1 (Exif) and APP2 (ICC) segments
// whole, up to 0xFFFF bytes, before the header is read, since ReadResolution and
// jpeg_read_icc_profile work from those saved markers. Open takes over header->profile whether
// this returns true or false.
bool GuardedReadHeader(jpeg_decompress_struct* cinfo, JpegErrors* errors, JpegInput* input,
                       JpegHeader* header) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->src = &input->manager;
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  jpeg_read_icc_profile(cinfo, &header->profile, &header->profileSize);
  return true;
}

// The output colour space has to be set after the header is read and before decompression starts.
bool GuardedStart(jpeg_decompress_struct* cinfo, JpegErrors* errors, J_COLOR_SPACE space) {
  if (setjmp(errors->jump)) return false;
  cinfo->out_color_space = space;
  jpeg_start_decompress(cinfo);
  return true;
}

// jpeg_read_scanlines may return fewer rows than asked, so it is called until count rows are in
// place.
bool GuardedReadRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, JSAMPARRAY rows,
                     JDIMENSION count) {
  if (setjmp(errors->jump)) return false;
  JDIMENSION done = 0;
  while (done < count) done += jpeg_read_scanlines(cinfo, rows + done, count - done);
  return true;
}

class JpegFrame final : public FrameDecoder {
 public:
  explicit JpegFrame(std::shared_ptr<ByteSource> source)
      : source_(std::move(source)), input_{{}, ByteCursor(*source_), false, {}} {
    // The struct is zeroed before jpeg_std_error and, in Open, jpeg_create_decompress fill it.
    std::memset(&cinfo_, 0, sizeof cinfo_);
    cinfo_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = ExitOnError;
    errors_.manager.output_message = IgnoreMessage;
    input_.manager.init_source = InitSource;
    input_.manager.fill_input_buffer = FillInput;
    input_.manager.skip_input_data = SkipInput;
    // libjpeg's own handling of restart markers.
    input_.manager.resync_to_restart = jpeg_resync_to_restart;
    input_.manager.term_source = TermSource;
  }

  ~JpegFrame() override { jpeg_destroy_decompress(&cinfo_); }

  // Order matters: header and markers first, then the output format, the size check, the
  // resolution, and only then jpeg_start_decompress, whose buffers are not allocated for a frame
  // CheckFrameSize refuses.
  DecodeResult Open() {
    JpegHeader header{nullptr, 0};
    const bool read = GuardedReadHeader(&cinfo_, &errors_, &input_, &header);
    if (header.profile) {
      // Frees the profile when the block ends, including when the header read failed after it was
      // filled.
      std::unique_ptr<JOCTET, decltype(&std::free)> profile(header.profile, &std::free);
      info_.profile.assign(header.profile, header.profile + header.profileSize);
    }
    if (!read) return Failure();
    // Every colour space other than gray, CMYK and YCCK is turned into BGR by libjpeg-turbo's
    // JCS_EXT_BGR output.
    J_COLOR_SPACE space = JCS_EXT_BGR;
    info_.format = PixelFormat::k24bppBGR;
    if (cinfo_.jpeg_color_space == JCS_GRAYSCALE) {
      space = JCS_GRAYSCALE;
      info_.format = PixelFormat::k8bppGray;
    } else if (cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK) {
      space = JCS_CMYK;
      info_.format = PixelFormat::k32bppCMYK;
      // With an Adobe marker the stored CMYK values are inverted; Decode turns each byte back as
      // 255 - v.
      inverted_ = cinfo_.saw_Adobe_marker;
    }
    info_.width = cinfo_.image_width;
    info_.height = cinfo_.image_height;
    if (const DecodeResult size = CheckFrameSize(info_.width, info_.height, info_.format);
        size != DecodeResult::kOk)
      return size;
    ReadResolution();
    if (!GuardedStart(&cinfo_, &errors_, space)) return Failure();
    // Sink rows are sized from info_, so a frame whose output size differs from the header's is
    // refused.
    if (cinfo_.output_width != info_.width || cinfo_.output_height != info_.height)
      return DecodeResult::kUnsupported;
    return DecodeResult::kOk;
  }

  // Rows come out strictly in order, so each call continues where the last stopped. Example:
  // height 100, *complete 40, wanted 70 gives 30 pointers, to sink rows 40 to 69, and *complete
  // becomes 70.
  DecodeResult Decode(RowSink& sink, std::uint32_t wanted, std::uint32_t* complete) override {
    if (wanted > info_.height) wanted = info_.height;
    if (*complete >= wanted) return DecodeResult::kOk;
    std::vector<JSAMPROW> rows(wanted - *complete);
    for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = sink.Row(*complete + i);
    if (!GuardedReadRows(&cinfo_, &errors_, rows.data(), static_cast<JDIMENSION>(rows.size())))
      return Failure();
    if (inverted_) {
      // Four bytes per pixel in 32bppCMYK, so width * 4 bytes are inverted in each row.
      const std::size_t rowBytes = std::size_t{info_.width} * 4;
      for (JSAMPROW row : rows)
        for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<JSAMPLE>(255 - row[i]);
    }
    *complete = wanted;
    return DecodeResult::kOk;
  }

 private:
  DecodeResult Failure() const {
    return input_.streamFailed ? DecodeResult::kStreamFailed : DecodeResult::kBadImage;
  }

  // A JFIF header wins when it has a unit: 1 is dots per inch, 2 dots per centimetre, times 2.54
  // (118 gives 299.72). Unit 0 only states an aspect ratio, so the Exif block is tried instead.
  void ReadResolution() {
    if (cinfo_.saw_JFIF_marker && cinfo_.density_unit != 0) {
      const double scale = cinfo_.density_unit == 2 ? 2.54 : 1.0;
      info_.dpiX = cinfo_.X_density * scale;
      info_.dpiY = cinfo_.Y_density * scale;
      return;
    }
    // Only APP1 segments starting with the six bytes "Exif\0\0" are read; the first whose data
    // yields a resolution wins, and without one dpiX and dpiY stay as they were.
    for (jpeg_saved_marker_ptr marker = cinfo_.marker_list; marker; marker = marker->next) {
      if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
          std::memcmp(marker->data, "Exif\0\0", 6) != 0)
        continue;
      if (ReadExifResolution(marker->data + 6, marker->data_length - 6, &info_.dpiX, &info_.dpiY))
        return;
    }
  }

  std::shared_ptr<ByteSource> source_;
  jpeg_decompress_struct cinfo_;
  JpegErrors errors_{};
  JpegInput input_;
  bool inverted_ = false;
};

}  // namespace

DecodeResult OpenJpegFrame(const std::shared_ptr<ByteSource>& source,
                           std::unique_ptr<FrameDecoder>* frame) {
  return OpenedFrame(std::make_unique<JpegFrame>(source), frame);
}

}  // namespace kx::imaging
