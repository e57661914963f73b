// The PWG Raster page header of a page: libcups' PWG defaults for the media and resolution, then
// the driver's values (pixel size from the microns, duplex, copies, orientation, image box).
#pragma once

#include <cups/raster.h>

#include "kxpwgenc.h"

namespace kx::maker {

// Fills *header; false when the page values cannot make a valid header (no size, no
// resolution, a colour count other than 1, 3 or 4, a raster above the format's limits).
bool FillPwgHeader(const KxEncoderPage& page, cups_page_header2_t* header);

// The header's PrintQuality field (libcups does not write it; the encoder patches it in).
inline constexpr std::size_t kPwgHeaderSize = 1796;
inline constexpr std::size_t kPwgPrintQualityOffset = 484;

}  // namespace kx::maker
