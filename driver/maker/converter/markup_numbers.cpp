/*
 * Reads the numeric attribute syntax: decimal numbers separated by blanks and at most one comma,
 * taken alone, as lists, points and matrices, plus booleans. ReadNumber is the one tokeniser; the
 * others call it and then demand that only blanks remain, so any trailing text fails the whole
 * value.
 */
#include "markup_numbers.h"

#include <charconv>
#include <cmath>

namespace kx::maker {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A comma is optional but only one is taken: "1 , 2" reads both numbers, while "1,,2" stops at the
// second comma. A leading comma is skipped too: ",5" reads 5.
void SkipSeparators(std::string_view* text) {
  std::size_t i = 0;
  while (i < text->size() && IsBlank((*text)[i])) ++i;
  if (i < text->size() && (*text)[i] == ',') {
    ++i;
    while (i < text->size() && IsBlank((*text)[i])) ++i;
  }
  text->remove_prefix(i);
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool ReadNumber(std::string_view* text, double* value) {
  std::string_view rest = *text;
  SkipSeparators(&rest);
  const char* begin = rest.data();
  const char* end = rest.data() + rest.size();
  // from_chars does not accept a leading '+', so it is stepped over here.
  if (begin < end && *begin == '+') ++begin;
  // Only the characters of a decimal number: from_chars would also take "inf" and "nan".
  if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.' || *begin == '-'))
    return false;
  double v = 0;
  const auto [next, error] = std::from_chars(begin, end, v, std::chars_format::general);
  // On failure *text is left as it was, so the caller can check what follows.
  if (error != std::errc() || !std::isfinite(v)) return false;
  *value = v;
  rest.remove_prefix(static_cast<std::size_t>(next - rest.data()));
  *text = rest;
  return true;
}

bool ParseNumber(std::string_view text, double* value) {
  double v = 0;
  if (!ReadNumber(&text, &v) || !TrimBlanks(text).empty()) return false;
  *value = v;
  return true;
}

std::size_t ParseNumberList(std::string_view text, double* values, std::size_t capacity) {
  std::size_t count = 0;
  double v = 0;
  while (ReadNumber(&text, &v)) {
    // capacity + 1 means too many numbers or text that is not a number: for ParsePoint, "1 2 3"
    // gives 3, which is not 2.
    if (count == capacity) return capacity + 1;
    values[count++] = v;
  }
  return TrimBlanks(text).empty() ? count : capacity + 1;
}

bool ParsePoint(std::string_view text, Point* point) {
  double v[2];
  if (ParseNumberList(text, v, 2) != 2) return false;
  *point = {v[0], v[1]};
  return true;
}

bool ParseMatrix(std::string_view text, Matrix* matrix) {
  double v[6];
  if (ParseNumberList(text, v, 6) != 6) return false;
  *matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

bool ParseBool(std::string_view text, bool* value) {
  text = TrimBlanks(text);
  // Only lowercase "true" and "false" are taken; "True" fails.
  if (text == "true") return *value = true, true;
  if (text == "false") return *value = false, true;
  return false;
}

}  // namespace kx::maker
