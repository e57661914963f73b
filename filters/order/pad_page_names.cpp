/*
 * Makes pad page part names from the tick count and a counter seeded once from rand.
 */
#include "pad_page_names.h"

#include <cstdlib>

#include "text_buffer.h"
#include "winbase.h"

namespace kx {

std::u16string PadPageNames::Next() {
  if (!started_) {
    // Seeded on the first call only.
    number_ = static_cast<DWORD>(std::rand());
    started_ = true;
  }
  TextBuffer name;
  name.Format(u"/Pad_page_%u_%u.xaml", static_cast<unsigned>(GetTickCount()),
              static_cast<unsigned>(number_++));
  return std::u16string(name.View());
}

}  // namespace kx
