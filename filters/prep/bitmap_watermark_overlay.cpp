/*
 * Places a bitmap watermark on a page as a DOM Path element. AttachResource converts the picture
 * to PNG before the base class attaches the part. Draw answers E_PENDING until the DOM document
 * and the resource URI are set. It then builds a Path whose Path.Fill holds an ImageBrush of that
 * part, and keeps it in front_.
 */
#include "bitmap_watermark_overlay.h"

#include "kx/hresult_error.h"
#include "kx/wide_format.h"
#include "overlay_markup.h"
#include "text_watermark_overlay.h"

namespace kx {

HRESULT BitmapWatermarkOverlay::AttachResource(IXpsDocumentConsumer* writer, IFixedPage* page,
                                               ResourcePartCache& cache) {
  if (!writer || !page) return E_POINTER;
  const HRESULT hr = image_.ConvertToPng();
  if (FAILED(hr)) return hr;
  return Overlay::AttachResource(writer, page, cache);
}

// The imageable area is not read: the position comes from the page size and the chosen item alone.
HRESULT BitmapWatermarkOverlay::Draw(const float pageSize[2], const float[4]) {
  if (!document_ || resourceUri_.empty()) return E_PENDING;
  if (!pageSize) return E_POINTER;
  return HResultBoundary([&] {
    float width = 0;
    float height = 0;
    HRESULT hr = image_.PictureSize(&width, &height);
    if (FAILED(hr)) return hr;
    float centre[2];
    WatermarkCentre(params_.chosenItem, pageSize, centre);
    const float scale = static_cast<float>(params_.chosenItem.scaling);
    // scaling is a percentage of the picture's own size. A 200 by 100 picture at 50, centred on
    // (400,300), gives half sizes 50 and 25, so the rectangle runs from 350 to 450 across and 275
    // to 325 down.
    const float halfWidth = scale * width / 100 * 0.5f;
    const float halfHeight = scale * height / 100 * 0.5f;
    const float left = centre[0] - halfWidth;
    const float right = centre[0] + halfWidth;
    const float top = centre[1] - halfHeight;
    const float bottom = centre[1] + halfHeight;

    ComPtr<IXMLDOMElement> path;
    ComPtr<IXMLDOMElement> fill;
    ComPtr<IXMLDOMElement> brush;
    // The outline goes from the top-left corner down the left side, along the bottom and up the
    // right side, then closes.
    hr = CreateMarkupElement(
        document_.Get(), u"Path",
        {{u"Data", WideFormat(u"M %.2f,%.2f L %.2f,%.2f %.2f,%.2f %.2f,%.2f z", left, top, left,
                              bottom, right, bottom, right, top)}},
        &path);
    if (SUCCEEDED(hr)) hr = CreateMarkupElement(document_.Get(), u"Path.Fill", {}, &fill);
    // The viewbox takes the whole picture in its own units and the viewport is the outline's
    // rectangle, so the picture is stretched onto exactly the shape that is filled.
    if (SUCCEEDED(hr))
      hr = CreateMarkupElement(document_.Get(), u"ImageBrush",
                               {{u"ImageSource", resourceUri_},
                                {u"Opacity", WatermarkOpacity(params_, kDrawsBitmap)},
                                {u"ViewboxUnits", u"Absolute"},
                                {u"Viewbox", WideFormat(u"0,0,%.2f,%.2f", width, height)},
                                {u"ViewportUnits", u"Absolute"},
                                {u"Viewport", WideFormat(u"%.2f,%.2f,%.2f,%.2f", left, top,
                                                         right - left, bottom - top)}},
                               &brush);
    if (SUCCEEDED(hr)) hr = AppendMarkupChild(fill.Get(), brush.Get());
    if (SUCCEEDED(hr)) hr = AppendMarkupChild(path.Get(), fill.Get());
    // front_ is set only when every element was made and linked, so a failed step never stores a
    // half-built element.
    if (SUCCEEDED(hr)) front_ = path;
    return hr;
  });
}

}  // namespace kx
