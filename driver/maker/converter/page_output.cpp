#include "page_output.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pixel_output.h"

namespace kx::maker {
namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Two band slots: one is drawn and turned into the printer's samples (on a worker thread) while
// the other is written (on the caller's thread, which alone talks to the sink). Kept per calling
// thread from page to page while the raster width stays the same.
struct BandBuffers {
  uint32_t width = 0;
  uint32_t rows = 0;
  SurfacePtr surfaces[2] = {{nullptr, cairo_surface_destroy}, {nullptr, cairo_surface_destroy}};
  std::vector<uint8_t> outputs[2];

  bool Prepare(uint32_t w, uint32_t r, uint32_t bytesPerLine) {
    if (w != width || r != rows || !surfaces[0]) {
      for (SurfacePtr& s : surfaces) {
        s.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w),
                                           static_cast<int>(r)));
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
          width = rows = 0;
          return false;
        }
      }
      width = w, rows = r;
    }
    for (std::vector<uint8_t>& output : outputs)
      output.resize(std::size_t{r} * bytesPerLine + kRowSlack);
    return true;
  }
};

BandBuffers& Buffers() {
  thread_local BandBuffers buffers;
  return buffers;
}

// One band of the page: rows [top, top + rows) drawn in `surface` and written to `out` as the
// printer's samples. Only the part the page's operations reach is cleared, drawn and converted;
// the rest of the band is paper. Bare paper is by far the most of a printed page.
bool MakeBand(const DisplayList& list, cairo_surface_t* surface, uint32_t top, uint32_t rows,
              const KxRasterFormat& format, uint8_t* out) {
  const DeviceBox reach = ReachOf(list, static_cast<int>(top), static_cast<int>(rows));
  const uint8_t paper = PaperSample(format.channels);
  if (reach.IsEmpty()) {
    std::memset(out, paper, std::size_t{rows} * format.bytesPerLine);
    return true;
  }
  const int y0 = reach.y0 - static_cast<int>(top), height = reach.y1 - reach.y0;
  const int x0 = reach.x0, width = reach.x1 - reach.x0;
  const int stride = cairo_image_surface_get_stride(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  cairo_surface_flush(surface);
  for (int y = y0; y < y0 + height; ++y)
    std::memset(data + static_cast<std::ptrdiff_t>(y) * stride + x0 * 4, 0xFF,
                static_cast<std::size_t>(width) * 4);
  cairo_surface_mark_dirty(surface);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, x0, y0, width, height);
  cairo_clip(cr);
  RenderBand(list, cr, static_cast<int>(top), static_cast<int>(rows));
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  const std::size_t line = format.bytesPerLine;
  std::memset(out, paper, y0 * line);
  ConvertRows(data + static_cast<std::ptrdiff_t>(y0) * stride + x0 * 4, stride,
              static_cast<uint32_t>(width), static_cast<uint32_t>(height), format.channels,
              out + y0 * line + std::size_t(x0) * format.channels, line);
  // Paper beside the reach, after the conversion: its last pixel of a row spills a byte.
  const std::size_t left = std::size_t(x0) * format.channels;
  const std::size_t right = std::size_t(x0 + width) * format.channels;
  for (int y = y0; y < y0 + height; ++y) {
    uint8_t* row = out + y * line;
    std::memset(row, paper, left);
    std::memset(row + right, paper, line - right);
  }
  std::memset(out + (y0 + height) * line, paper, (rows - (y0 + height)) * line);
  return drawn;
}

// The hand-over of the two band slots between the drawing thread and the writing thread.
class BandQueue {
 public:
  // Drawing side: waits until slot `band % 2` is free; false once the page was abandoned.
  bool WaitFree(uint32_t band) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop_ || band < written_ + 2; });
    return !stop_;
  }
  void Drawn(bool ok) {
    std::lock_guard lock(mutex_);
    ++drawn_;
    if (!ok) failed_ = true;
    changed_.notify_all();
  }
  // Writing side: waits until band `band` is drawn; false when drawing failed.
  bool WaitDrawn(uint32_t band) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || band < drawn_; });
    return band < drawn_ && !(failed_ && band + 1 == drawn_);
  }
  void Written() {
    std::lock_guard lock(mutex_);
    ++written_;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t drawn_ = 0, written_ = 0;
  bool failed_ = false, stop_ = false;
};

}  // namespace

uint32_t BandRows(uint32_t width, uint32_t height) {
  const std::size_t rowBytes = std::max<std::size_t>(1, std::size_t{width} * 4);
  const std::size_t rows = std::max<std::size_t>(16, kBandBytes / rowBytes);
  return static_cast<uint32_t>(std::min<std::size_t>(rows, std::max<uint32_t>(height, 1)));
}

bool RenderPage(const PageBuilder& page, const PageDevice& device, KxConverterContext* context) {
  const KxPageSink* sink = context->sink;
  const KxPageRequest request{static_cast<int32_t>(page.mediaWidth()),
                              static_cast<int32_t>(page.mediaHeight()),
                              device.resolutionX,
                              device.resolutionY,
                              device.planesCode,
                              device.bitsPerPixel,
                              page.placement().rotation};
  KxRasterFormat format{};
  if (!sink->beginPage(context, &request, &format)) return false;
  if (format.width == 0 || format.height == 0 ||
      format.bytesPerLine != format.width * format.channels)
    return false;

  const uint32_t bandRows = BandRows(format.width, format.height);
  BandBuffers& buffers = Buffers();
  if (!buffers.Prepare(format.width, bandRows, format.bytesPerLine)) return false;
  const uint32_t bands = (format.height + bandRows - 1) / bandRows;
  auto rowsOf = [&](uint32_t band) { return std::min(bandRows, format.height - band * bandRows); };

  BandQueue queue;
  std::thread drawer([&] {
    for (uint32_t band = 0; band < bands && queue.WaitFree(band); ++band)
      queue.Drawn(MakeBand(page.list(), buffers.surfaces[band % 2].get(), band * bandRows,
                           rowsOf(band), format, buffers.outputs[band % 2].data()));
  });
  bool ok = true;
  for (uint32_t band = 0; band < bands && ok; ++band) {
    ok = !sink->cancelled(context) && queue.WaitDrawn(band);
    if (!ok) break;
    ok = sink->writeRows(context, buffers.outputs[band % 2].data(), rowsOf(band)) != 0;
    queue.Written();
  }
  queue.Stop();
  drawer.join();
  return ok && sink->endPage(context);
}

}  // namespace kx::maker
