// The resolution an Exif block (the TIFF structure of a JPEG's APP1 "Exif" marker) states.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Reads XResolution, YResolution and ResolutionUnit of the first image directory of tiff
// (the bytes after "Exif\0\0"). False when they are absent or malformed; every offset is
// checked against size.
bool ReadExifResolution(const std::uint8_t* tiff, std::size_t size, double* dpiX, double* dpiY);

}  // namespace kx::imaging
