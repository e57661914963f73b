// Colours of the page markup: "#RGB", "#ARGB", "#RRGGBB", "#AARRGGBB" (sRGB), "sc#R,G,B" and
// "sc#A,R,G,B" (scRGB, linear light), "ContextColor profile a,c1,...". Results are sRGB with a
// straight (not premultiplied) alpha, each 0..1.
#pragma once

#include <string_view>

namespace kx::maker {

class ProfileCache;

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// False for a text that is none of the forms above. A ContextColor goes through its profile
// when `profiles` is given (see color_profile.h), else by its channel count alone.
bool ParseColor(std::string_view text, Rgba* color, ProfileCache* profiles = nullptr);

double LinearToSrgb(double c);
double SrgbToLinear(double c);

}  // namespace kx::maker
