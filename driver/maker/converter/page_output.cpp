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

// Two band surfaces: one is drawn (on a worker thread) while the other is turned into rows and
// written (on the caller's thread, which alone talks to the sink). Kept per calling thread from
// page to page while the raster width stays the same.
struct BandBuffers {
  uint32_t width = 0;
  uint32_t rows = 0;
  SurfacePtr surfaces[2] = {{nullptr, cairo_surface_destroy}, {nullptr, cairo_surface_destroy}};
  std::vector<uint8_t> output;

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
    output.resize(std::size_t{r} * bytesPerLine + kRowSlack);
    return true;
  }
};

BandBuffers& Buffers() {
  thread_local BandBuffers buffers;
  return buffers;
}

// Clears the band to white paper and draws the page's operations that reach it.
bool DrawBand(const DisplayList& list, cairo_surface_t* surface, uint32_t top, uint32_t count) {
  cairo_surface_flush(surface);
  std::memset(cairo_image_surface_get_data(surface), 0xFF,
              static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * count);
  cairo_surface_mark_dirty(surface);
  cairo_t* cr = cairo_create(surface);
  RenderBand(list, cr, static_cast<int>(top), static_cast<int>(count));
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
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
      queue.Drawn(
          DrawBand(page.list(), buffers.surfaces[band % 2].get(), band * bandRows, rowsOf(band)));
  });
  bool ok = true;
  for (uint32_t band = 0; band < bands && ok; ++band) {
    ok = !sink->cancelled(context) && queue.WaitDrawn(band);
    if (!ok) break;
    cairo_surface_t* surface = buffers.surfaces[band % 2].get();
    ConvertRows(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                format.width, rowsOf(band), format.channels, buffers.output.data());
    queue.Written();
    ok = sink->writeRows(context, buffers.output.data(), rowsOf(band)) != 0;
  }
  queue.Stop();
  drawer.join();
  return ok && sink->endPage(context);
}

}  // namespace kx::maker
