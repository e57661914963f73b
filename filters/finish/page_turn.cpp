#include "page_turn.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace kx {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text as one finite number, or nothing.
std::optional<float> ReadNumber(std::u16string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  // Longer than any number a page writes: not one.
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::string narrow;
  for (char16_t c : text) {
    if (c >= 0x80) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  float value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (error != std::errc() || end != narrow.data() + narrow.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

PageTurn::PageTurn(int transverse, int transformIndex, float width, float height)
    : exchanged_(transverse == 1), width_(width), height_(height) {
  // Left: the page stays upright (flip x, flip y, half turn). Right: it is turned a quarter
  // clockwise onto an H x W sheet after the same flips.
  static constexpr Matrix kUpright[4] = {
      {1, 0, 0, 1, kZero, kZero},
      {-1, 0, 0, 1, kPageWidth, kZero},
      {1, 0, 0, -1, kZero, kPageHeight},
      {-1, 0, 0, -1, kPageWidth, kPageHeight},
  };
  static constexpr Matrix kTurned[4] = {
      {0, 1, -1, 0, kPageHeight, kZero},
      {0, -1, -1, 0, kPageHeight, kPageWidth},
      {0, 1, 1, 0, kZero, kZero},
      {0, -1, 1, 0, kZero, kPageWidth},
  };
  const int index = transformIndex >= 0 && transformIndex < 4 ? transformIndex : 0;
  matrix_ = exchanged_ ? kTurned[index] : kUpright[index];
}

bool PageTurn::IsIdentity() const { return !exchanged_ && matrix_.m11 == 1 && matrix_.m22 == 1; }

float PageTurn::Length(Offset offset) const {
  return offset == kPageWidth ? width_ : offset == kPageHeight ? height_ : 0;
}

void PageTurn::AppendOffset(TextBuffer& out, Offset offset) const {
  if (offset == kZero) {
    out.Append(u'0');
    return;
  }
  TextBuffer length;
  length.Format(u"%.2f", Length(offset));
  out.Append(length.View());
}

void PageTurn::AppendRenderTransform(TextBuffer& out) const {
  TextBuffer factors;
  factors.Format(u"%d,%d,%d,%d,", matrix_.m11, matrix_.m12, matrix_.m21, matrix_.m22);
  out.Append(factors.View());
  AppendOffset(out, matrix_.dx);
  out.Append(u',');
  AppendOffset(out, matrix_.dy);
}

PageBox PageTurn::Turn(const PageBox& box) const {
  const auto map = [&](float x, float y) {
    return std::pair{x * matrix_.m11 + y * matrix_.m21 + Length(matrix_.dx),
                     x * matrix_.m12 + y * matrix_.m22 + Length(matrix_.dy)};
  };
  const auto [x0, y0] = map(box.x, box.y);
  const auto [x1, y1] = map(box.x + box.width, box.y + box.height);
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

std::optional<float> ReadPageLength(std::u16string_view text) {
  const std::optional<float> value = ReadNumber(text);
  return value && *value > 0 ? value : std::nullopt;
}

std::optional<PageBox> ReadPageBox(std::u16string_view text) {
  float numbers[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = i < 3 ? text.find(u',') : text.size();
    if (comma == std::u16string_view::npos) return std::nullopt;
    const std::optional<float> number = ReadNumber(text.substr(0, comma));
    if (!number) return std::nullopt;
    numbers[i] = *number;
    text.remove_prefix(std::min(text.size(), comma + 1));
  }
  if (numbers[2] < 0 || numbers[3] < 0) return std::nullopt;
  return PageBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace kx
