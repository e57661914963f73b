// BitmapWatermarkOverlay: the watermark picture as a rectangle filled with an ImageBrush of its
// PNG part, centred on the item's position, scaled by the item's percentage, never turned.
// Its ImageResource converts the picture once per page.
#pragma once

#include <memory>

#include "image_resource.h"
#include "overlay.h"

namespace kx {

class BitmapWatermarkOverlay final : public Overlay {
 public:
  // Throws CXDException when the DOM document cannot be made.
  explicit BitmapWatermarkOverlay(const OverlayParams& params)
      : BitmapWatermarkOverlay(params, std::make_unique<ImageResource>(params)) {}

  HRESULT Draw(const float pageSize[2], const float imageableArea[4]) override;
  // Converts the picture before the part is looked up, so that a picture that cannot be read
  // drops the watermark of this page even when an earlier page made the part.
  HRESULT AttachResource(IXpsDocumentConsumer* writer, IFixedPage* page,
                         ResourcePartCache& cache) override;

 private:
  BitmapWatermarkOverlay(const OverlayParams& params, std::unique_ptr<ImageResource> image)
      : Overlay(params, nullptr), image_(*image) {
    resource_ = std::move(image);
  }

  ImageResource& image_;
};

}  // namespace kx
