// FormatTextTemplate: a printf-style template from a print ticket filled with at most four
// arguments, each a number or a name. The template is checked before anything is formatted,
// since a ticket is input: at most four conversions, %d %i %u %o %x %X only for numbers and
// %s only for names, in the arguments' order, flags "-+ #0", widths and precisions of at most
// two digits, no length modifiers, no "*", no %n; "%%" is a percent sign.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kx {

struct TemplateArgument {
  bool isName = false;
  int number = 0;
  std::u16string name;
};

inline constexpr std::size_t kTemplateArguments = 4;
using TemplateArguments = std::array<TemplateArgument, kTemplateArguments>;

// false (text unchanged) when the template fails the check.
bool FormatTextTemplate(std::u16string_view pattern, const TemplateArguments& arguments,
                        std::u16string* text);

}  // namespace kx
