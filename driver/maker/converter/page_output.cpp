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

// A band's surface and the printer's samples made from it. Samples outside `inked` are paper,
// so the next band in the slot only papers over what this one left.
struct BandSlot {
  SurfacePtr surface{nullptr, cairo_surface_destroy};
  std::vector<uint8_t> samples;
  DeviceBox inked;  // in the band's rows and the raster's columns
};

// Two band slots: one is drawn and turned into the printer's samples (on a worker thread) while
// the other is written (on the caller's thread, which alone talks to the sink). Kept per calling
// thread from page to page while the raster format stays the same.
struct BandBuffers {
  uint32_t width = 0, rows = 0, channels = 0;
  BandSlot slots[2];

  bool Prepare(const KxRasterFormat& format, uint32_t r) {
    if (format.width == width && r == rows && format.channels == channels) return true;
    width = rows = channels = 0;
    for (BandSlot& slot : slots) {
      slot.surface.reset(cairo_image_surface_create(
          CAIRO_FORMAT_RGB24, static_cast<int>(format.width), static_cast<int>(r)));
      if (cairo_surface_status(slot.surface.get()) != CAIRO_STATUS_SUCCESS) return false;
      slot.samples.assign(std::size_t{r} * format.bytesPerLine, PaperSample(format.channels));
      slot.inked = {};
    }
    width = format.width, rows = r, channels = format.channels;
    return true;
  }
};

BandBuffers& Buffers() {
  thread_local BandBuffers buffers;
  return buffers;
}

void PaperOver(BandSlot& slot, const KxRasterFormat& format) {
  const DeviceBox& box = slot.inked;
  if (box.IsEmpty()) return;
  const std::size_t from = std::size_t(box.x0) * format.channels;
  const std::size_t count = std::size_t(box.x1 - box.x0) * format.channels;
  for (int y = box.y0; y < box.y1; ++y)
    std::memset(slot.samples.data() + y * format.bytesPerLine + from, PaperSample(format.channels),
                count);
  slot.inked = {};
}

// One band of the page: rows [top, top + rows) drawn in the slot's surface and turned into its
// samples. Only the part the page's operations reach is cleared, drawn and converted; the rest
// of the band is paper. Bare paper is by far the most of a printed page.
bool MakeBand(const DisplayList& list, BandSlot& slot, uint32_t top, uint32_t rows,
              const KxRasterFormat& format) {
  PaperOver(slot, format);
  DeviceBox reach = ReachOf(list, static_cast<int>(top), static_cast<int>(rows));
  if (reach.IsEmpty()) return true;
  reach.y0 -= static_cast<int>(top), reach.y1 -= static_cast<int>(top);
  const int x0 = reach.x0, y0 = reach.y0, width = reach.x1 - x0, height = reach.y1 - y0;

  cairo_surface_t* surface = slot.surface.get();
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

  ConvertRows(data + static_cast<std::ptrdiff_t>(y0) * stride + x0 * 4, stride,
              static_cast<uint32_t>(width), static_cast<uint32_t>(height), format.channels,
              slot.samples.data() + y0 * format.bytesPerLine + std::size_t(x0) * format.channels,
              format.bytesPerLine);
  slot.inked = reach;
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
  if (!buffers.Prepare(format, bandRows)) return false;
  const uint32_t bands = (format.height + bandRows - 1) / bandRows;
  auto rowsOf = [&](uint32_t band) { return std::min(bandRows, format.height - band * bandRows); };

  BandQueue queue;
  std::thread drawer([&] {
    for (uint32_t band = 0; band < bands && queue.WaitFree(band); ++band)
      queue.Drawn(
          MakeBand(page.list(), buffers.slots[band % 2], band * bandRows, rowsOf(band), format));
  });
  bool ok = true;
  for (uint32_t band = 0; band < bands && ok; ++band) {
    ok = !sink->cancelled(context) && queue.WaitDrawn(band);
    if (!ok) break;
    ok = sink->writeRows(context, buffers.slots[band % 2].samples.data(), rowsOf(band)) != 0;
    queue.Written();
  }
  queue.Stop();
  drawer.join();
  return ok && sink->endPage(context);
}

}  // namespace kx::maker
