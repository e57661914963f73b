// PadPageNames: names for the pad pages of one job, "/Pad_page_<ticks>_<n>.xaml" with the tick
// count and a number that starts pseudo-random and only goes up, so that no two pad pages of a
// job share a name however fast they are made. One per filter.
#pragma once

#include <string>

#include "windef.h"

namespace kx {

class PadPageNames {
 public:
  std::u16string Next();

 private:
  bool started_ = false;
  DWORD number_ = 0;
};

}  // namespace kx
