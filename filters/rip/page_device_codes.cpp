/*
 * Maps orientation and configured rotation to the device's rotation code, and output planes to its
 * planes code.
 */
#include "page_device_codes.h"

#include "media_size_settings.h"

namespace kx {

int RotationCode(int orientation, int portraitRotation, int landscapeRotation) {
  const bool landscape = orientation == kLandscape || orientation == kReverseLandscape;
  const int degrees = landscape ? landscapeRotation : portraitRotation;
  switch (degrees) {
    case 90:
      return 3;
    case 180:
      return 4;
    case 270:
      return 5;
    default:
      // A landscape angle other than 0, 90, 180 or 270 (such as 45) gives 5. Angle 0, or any
      // unlisted portrait angle, gives 2.
      return landscape && degrees != 0 ? 5 : 2;
  }
}

int PlanesCode(int outputPlanes) {
  // 1 and 4 pass through unchanged, and every other value, such as 3 or 0, gives 3.
  return outputPlanes == 1 || outputPlanes == 4 ? outputPlanes : 3;
}

}  // namespace kx
