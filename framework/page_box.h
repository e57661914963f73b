// PageBox: a rectangle of a page as BleedBox and ContentBox give it, and the strict readers of
// the page's own numbers (Width, Height and the boxes) that the filters compute with.
#pragma once

#include <optional>
#include <string_view>

namespace kx {

// x, y, width, height in page units (1/96 inch).
struct PageBox {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The whole text (blanks around it allowed) as one finite number, or nothing.
std::optional<float> ReadPageNumber(std::u16string_view text);
// A page length (Width, Height): a finite number above 0, or nothing.
std::optional<float> ReadPageLength(std::u16string_view text);
// A box as four comma-separated numbers, its width and height not negative; or nothing.
std::optional<PageBox> ReadPageBox(std::u16string_view text);

}  // namespace kx
