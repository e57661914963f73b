/*
 * Reads page numbers strictly: surrounding blanks are trimmed, one leading '+' is allowed, only
 * ASCII is accepted, from_chars must consume the whole rest, and the value must be finite. Lengths
 * and boxes build on that one reader.
 */
#include "page_box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kx {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<float> ReadPageNumber(std::u16string_view text) {
  text = Trim(text);
  // from_chars does not accept a leading '+', so it is dropped here; "-5" still reaches from_chars
  // and parses.
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  // Longer than any number a page writes: not one.
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::string narrow;
  for (char16_t c : text) {
    // Any non-ASCII unit fails the whole number rather than being narrowed.
    if (c >= 0x80) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  float value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // "12pt" fails because from_chars stops before "pt"; "inf" and "nan" parse but fail the finite
  // check.
  if (error != std::errc() || end != narrow.data() + narrow.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<float> ReadPageLength(std::u16string_view text) {
  const std::optional<float> value = ReadPageNumber(text);
  return value && *value > 0 ? value : std::nullopt;
}

std::optional<PageBox> ReadPageBox(std::u16string_view text) {
  float numbers[4];
  for (int i = 0; i < 4; ++i) {
    // The first three numbers end at a comma and the last one takes the rest: "0, 0, 816, 1056"
    // gives {0, 0, 816, 1056}, and "1,2,3,4,5" fails on its last piece "4,5".
    const std::size_t comma = i < 3 ? text.find(u',') : text.size();
    if (comma == std::u16string_view::npos) return std::nullopt;
    const std::optional<float> number = ReadPageNumber(text.substr(0, comma));
    if (!number) return std::nullopt;
    numbers[i] = *number;
    // On the last pass comma equals text.size(), and min keeps comma + 1 from running past the
    // end.
    text.remove_prefix(std::min(text.size(), comma + 1));
  }
  // Only the size must not be negative; x and y may be.
  if (numbers[2] < 0 || numbers[3] < 0) return std::nullopt;
  return PageBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace kx
