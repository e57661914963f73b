// The page device codes the converter takes: how far to turn the page, and which colour planes
// to render.
#pragma once

namespace kx {

// From the page's orientation (kPortrait, kLandscape, ... of media_size_settings.h) and the
// rotation in degrees configured for portrait and landscape pages: 90 gives 3, 180 gives 4,
// 270 gives 5. Any other portrait rotation gives 2 (none); any other landscape rotation gives
// 2 for 0 and 5 otherwise.
int RotationCode(int orientation, int portraitRotation, int landscapeRotation);

// 1 gray, 4 CMYK, anything else 3 (RGB).
int PlanesCode(int outputPlanes);

}  // namespace kx
