// Where a page lands on the media raster. The page is turned clockwise by the set-up's rotation
// (code 2 none, 3 a quarter, 4 a half, 5 three quarters); when the turned page's orientation
// still differs from the media's, it is turned a quarter more onto the media as printers
// auto-rotate (a quarter-turn code is dropped, no rotation becomes three quarters). The turned
// page's top-left corner sits on the media's top-left corner at full size: a page larger than
// the media is cut at the media's right and bottom edges, a smaller one leaves white paper.
#pragma once

#include "matrix.h"

namespace kx::maker {

struct Placement {
  Matrix pageToDevice;  // page units (1/96 inch) to raster pixels
  int rotation = 0;     // degrees clockwise: 0, 90, 180, 270
};

int RotationOfCode(int rotationCode);

Placement PlacePage(double pageWidth, double pageHeight, double mediaWidth, double mediaHeight,
                    int rotationCode, double resolutionX, double resolutionY);

}  // namespace kx::maker
