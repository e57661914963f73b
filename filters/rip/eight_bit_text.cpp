/*
 * Converts UTF-16 text to bytes in a reused buffer; any unit above 0xFF empties the buffer.
 */
#include "eight_bit_text.h"

namespace kx {

const char* EightBitText::From(std::u16string_view text) {
  bytes_.clear();
  for (const char16_t unit : text) {
    if (unit > 0xFF) {
      bytes_.clear();
      break;
    }
    bytes_.push_back(static_cast<char>(unit));
  }
  return bytes_.c_str();
}

}  // namespace kx
