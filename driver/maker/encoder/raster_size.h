// The raster of a page as every encoder makes it: its pixel size from the media and resolution
// unless the page gives one, so that a preview and the printer's data of one job agree to the
// pixel.
#pragma once

#include <cstdint>
#include <optional>

#include "kxpwgenc.h"

namespace kx::maker {

struct RasterSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Nothing when the page has no size or resolution, or its raster is above the encoders' limit.
std::optional<RasterSize> PageRasterSize(const KxEncoderPage& page);

}  // namespace kx::maker
