// EightBitText: the converter's view of markup text. Every character below 256 becomes the byte
// of the same value (Latin-1); a text with any other character becomes the empty string, so the
// converter never sees a name or value cut to something else. One instance is reused for the
// texts of a page, keeping its buffer.
#pragma once

#include <string>
#include <string_view>

namespace kx {

class EightBitText {
 public:
  // Converts text; the result stays valid until the next call. Zero-terminated.
  const char* From(std::u16string_view text);

 private:
  std::string bytes_;
};

}  // namespace kx
