#include "text_template.h"

#include <optional>
#include <vector>

#include "kx/wide_format.h"

namespace kx {
namespace {

constexpr std::u16string_view kFlags = u"-+ #0";
constexpr std::u16string_view kNumberConversions = u"diuoxX";
constexpr std::size_t kMaxDigits = 2;
// Longer templates are no date or time line.
constexpr std::size_t kMaxTemplate = 260;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Skips at most kMaxDigits digits; false when there are more.
bool SkipDigits(std::u16string_view pattern, std::size_t* at) {
  std::size_t digits = 0;
  while (*at < pattern.size() && IsDigit(pattern[*at])) {
    ++*at;
    if (++digits > kMaxDigits) return false;
  }
  return true;
}

struct Piece {
  std::u16string_view text;  // literal text, or one conversion with its '%'
  int argument = -1;         // the argument of a conversion
};

// The template cut into literal runs and conversions; nullopt when it fails the check.
std::optional<std::vector<Piece>> Split(std::u16string_view pattern,
                                        const TemplateArguments& arguments) {
  if (pattern.size() > kMaxTemplate) return std::nullopt;
  std::vector<Piece> pieces;
  std::size_t literal = 0;
  int used = 0;
  for (std::size_t at = 0; at < pattern.size();) {
    if (pattern[at] != u'%') {
      ++at;
      continue;
    }
    if (at + 1 < pattern.size() && pattern[at + 1] == u'%') {
      at += 2;  // stays in the literal run, where the formatter makes it one '%'
      continue;
    }
    if (at > literal) pieces.push_back({pattern.substr(literal, at - literal)});
    const std::size_t start = at++;
    while (at < pattern.size() && kFlags.find(pattern[at]) != std::u16string_view::npos) ++at;
    if (!SkipDigits(pattern, &at)) return std::nullopt;
    if (at < pattern.size() && pattern[at] == u'.') {
      ++at;
      if (!SkipDigits(pattern, &at)) return std::nullopt;
    }
    if (at >= pattern.size() || used >= static_cast<int>(kTemplateArguments)) return std::nullopt;
    const char16_t conversion = pattern[at++];
    const bool name = arguments[static_cast<std::size_t>(used)].isName;
    const bool fits = name ? conversion == u's'
                           : kNumberConversions.find(conversion) != std::u16string_view::npos;
    if (!fits) return std::nullopt;
    pieces.push_back({pattern.substr(start, at - start), used++});
    literal = at;
  }
  if (literal < pattern.size()) pieces.push_back({pattern.substr(literal)});
  return pieces;
}

}  // namespace

bool FormatTextTemplate(std::u16string_view pattern, const TemplateArguments& arguments,
                        std::u16string* text) {
  if (!text) return false;
  const std::optional<std::vector<Piece>> pieces = Split(pattern, arguments);
  if (!pieces) return false;
  std::u16string result;
  try {
    for (const Piece& piece : *pieces) {
      // Each conversion is formatted alone with the one argument it was checked against.
      const std::u16string format(piece.text);
      if (piece.argument < 0) {
        result += WideFormat(format.c_str());
        continue;
      }
      const TemplateArgument& argument = arguments[static_cast<std::size_t>(piece.argument)];
      result += argument.isName ? WideFormat(format.c_str(), argument.name.c_str())
                                : WideFormat(format.c_str(), argument.number);
    }
  } catch (...) {
    return false;
  }
  *text = std::move(result);
  return true;
}

}  // namespace kx
