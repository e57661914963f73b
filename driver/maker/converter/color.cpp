// ContextColor: converted through its profile by the job's ProfileCache; without one the
// channel count decides: 1 gray, 3 RGB, 4 CMYK (naive conversion), other counts are refused.
// The colour keeps its alpha.
#include "color.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "color_profile.h"
#include "markup_numbers.h"

namespace kx::maker {
namespace {

// The value 0..15 of a hex digit in either case; -1 for anything else, which makes ParseHex refuse
// the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

double Clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Short forms repeat each digit, so a digit times 17 is its byte: "F" gives 255, hence 1.0. Alpha
// comes first in the 4- and 8-digit forms and moves the colour channels one place on: "80FF0000"
// gives a = 128/255, r = 1, g = b = 0.
bool ParseHex(std::string_view hex, Rgba* color) {
  int digits[8];
  // The length is checked before any digit is stored, as digits has room for eight.
  if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
  for (std::size_t i = 0; i < hex.size(); ++i)
    if ((digits[i] = HexDigit(hex[i])) < 0) return false;
  auto channel = [&](int index, bool shortForm) {
    return shortForm ? digits[index] * 17 / 255.0
                     : (digits[2 * index] * 16 + digits[2 * index + 1]) / 255.0;
  };
  const bool shortForm = hex.size() <= 4;
  const bool alpha = hex.size() == 4 || hex.size() == 8;
  const int first = alpha ? 1 : 0;
  color->a = alpha ? channel(0, shortForm) : 1.0;
  color->r = channel(first, shortForm);
  color->g = channel(first + 1, shortForm);
  color->b = channel(first + 2, shortForm);
  return true;
}

// The values are linear light, so each colour channel is turned into sRGB first and clamped after.
// Alpha comes first when there are four values, and it is only clamped.
bool ParseScRgb(std::string_view list, Rgba* color) {
  double v[4];
  const std::size_t n = ParseNumberList(list, v, 4);
  if (n != 3 && n != 4) return false;
  const int first = n == 4 ? 1 : 0;
  color->a = n == 4 ? Clamp01(v[0]) : 1.0;
  color->r = Clamp01(LinearToSrgb(v[first]));
  color->g = Clamp01(LinearToSrgb(v[first + 1]));
  color->b = Clamp01(LinearToSrgb(v[first + 2]));
  return true;
}

bool ParseContextColor(std::string_view rest, Rgba* color, ProfileCache* profiles) {
  // "profileURI a,c1,...,cn": the URI ends at the first blank.
  const std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return false;
  double v[10];
  const std::size_t n = ParseNumberList(rest.substr(blank + 1), v, 10);
  if (n < 2 || n > 9) return false;
  color->a = Clamp01(v[0]);
  const std::span<const double> channels(v + 1, n - 1);
  if (profiles) return profiles->ConvertContextColor(rest.substr(0, blank), channels, color);
  return PlainColor(channels, color);
}

}  // namespace

// The sRGB transfer curve is linear below the knee and a power above it; 0.5 gives about 0.735.
double LinearToSrgb(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

double SrgbToLinear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool ParseColor(std::string_view text, Rgba* color, ProfileCache* profiles) {
  text = TrimBlanks(text);
  if (text.starts_with("sc#")) return ParseScRgb(text.substr(3), color);
  if (text.starts_with("#")) return ParseHex(text.substr(1), color);
  // Blanks are trimmed again after the 13-character prefix, so extra blanks before the URI cannot
  // make find(' ') end it empty.
  if (text.starts_with("ContextColor "))
    return ParseContextColor(TrimBlanks(text.substr(13)), color, profiles);
  return false;
}

}  // namespace kx::maker
