#include "page_output.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pixel_output.h"

namespace kx::maker {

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
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(format.width),
                                 static_cast<int>(bandRows)),
      cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  uint8_t* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<uint8_t> rows(std::size_t{bandRows} * format.bytesPerLine);

  for (uint32_t top = 0; top < format.height; top += bandRows) {
    if (sink->cancelled(context)) return false;
    const uint32_t count = std::min(bandRows, format.height - top);
    cairo_surface_flush(surface.get());
    std::memset(pixels, 0xFF, static_cast<std::size_t>(stride) * count);
    cairo_surface_mark_dirty(surface.get());
    cairo_t* cr = cairo_create(surface.get());
    RenderBand(page.list(), cr, static_cast<int>(top), static_cast<int>(count));
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn) return false;
    cairo_surface_flush(surface.get());
    ConvertRows(pixels, stride, format.width, count, format.channels, rows.data());
    if (!sink->writeRows(context, rows.data(), count)) return false;
  }
  return sink->endPage(context);
}

}  // namespace kx::maker
