// ComposeOverlayText: the text an overlay draws, the same on every call for the same params.
// A watermark draws its chosen item's text; a header/footer line is the date, the time and the
// identification, each when on, joined by blanks, with names from the driver's language library.
#pragma once

#include <string>

#include "overlay_params.h"

namespace kx {

// Fails when the driver's files or the language library cannot be found, or a month or weekday
// name cannot be loaded. A date or time template that fails its check leaves that part out.
HRESULT ComposeOverlayText(const OverlayParams& params, std::u16string* text);

}  // namespace kx
