// Test documents for the CUPS tests: A4 pages, each covered (but for a margin) by a colour of
// its own, so where each page landed on a sheet can be read back from the raster.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pwg_pages.h"

namespace kx::test {

using Rgb = std::array<int, 3>;

// The colour of page `index` (0-based, up to 8 pages).
Rgb PageColour(int index);

// Writes an XPS document of `pages` such pages; returns its path.
std::string MakeColouredPages(int pages, const std::string& fileName = "coloured.xps");

// The sample at (x, y) of an 8-bit RGB raster page, as the device puts it on the sheet: the
// page's cross-feed and feed transforms are undone, so the position is on the sheet side as
// seen, whichever way the page's bitmap was turned.
Rgb SheetColourAt(const RasterPage& page, double x, double y);  // x, y: 0 to 1 of the sheet

}  // namespace kx::test
