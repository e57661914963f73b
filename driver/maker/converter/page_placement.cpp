/*
 * Turns a rotation code and the page and media sizes into a Placement: clockwise degrees,
 * corrected to the media's orientation, and a turn matrix followed by a scale from 1/96-inch units
 * to device pixels.
 */
#include "page_placement.h"

namespace kx::maker {

int RotationOfCode(int rotationCode) {
  switch (rotationCode) {
    case 3:
      return 90;
    case 4:
      return 180;
    case 5:
      return 270;
    default:
      return 0;
  }
}

Placement PlacePage(double pageWidth, double pageHeight, double mediaWidth, double mediaHeight,
                    int rotationCode, double resolutionX, double resolutionY) {
  int rotation = RotationOfCode(rotationCode);
  const bool quarter = rotation == 90 || rotation == 270;
  const double turnedWidth = quarter ? pageHeight : pageWidth;
  const double turnedHeight = quarter ? pageWidth : pageHeight;
  // A square page or square media never forces a turn. Example: an upright 816×1056 page with code
  // 2 on 1056×816 media goes from 0 to 270, and 180 becomes 90.
  const bool square = turnedWidth == turnedHeight || mediaWidth == mediaHeight;
  if (!square && (turnedWidth > turnedHeight) != (mediaWidth > mediaHeight))
    rotation = quarter ? 0 : (rotation + 270) % 360;

  Matrix turn;
  switch (rotation) {
    case 90:  // the page's top edge becomes the right edge
      turn = {0, 1, -1, 0, pageHeight, 0};
      break;
    case 180:
      turn = {-1, 0, 0, -1, pageWidth, pageHeight};
      break;
    case 270:  // the page's top edge becomes the left edge
      turn = {0, -1, 1, 0, 0, pageWidth};
      break;
    default:
      break;
  }
  // At 300 dpi the scale is 300 / 96 = 3.125 device pixels per page unit.
  return {Then(turn, Matrix::Scale(resolutionX / 96.0, resolutionY / 96.0)), rotation};
}

}  // namespace kx::maker
