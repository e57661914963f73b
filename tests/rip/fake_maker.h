// The fake maker libraries' shared record: kxprnctl.so and kxxpscnv.so built for the tests
// (fake_printer_control.cpp, fake_converter.cpp) append every call they get to one log, in
// order, and act as the test scripts them. The record lives in a library of its own that the
// fakes and the tests link, so all three see the same one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kxmaker.h"

namespace kx::test {

struct FakeMaker {
  // "open driverout encoder=... printer=... document=... job=N", "devmode",
  // "conversion open", "context", "conversion close", "close"; "resources", "device 1,1,...",
  // "start Path", "att Fill=#FF0000", "end Canvas", "endcur".
  std::vector<std::string> log;
  // Bytes handed to the write callback: after each DevModeSet, and at PrnCtrlClose.
  std::vector<std::string> writesPerPage;
  std::vector<std::string> writesAtClose;
  // The results of those write callbacks, in order.
  std::vector<HRESULT> writeResults;
  // The converter answers 0 to XPSStartElem of this element.
  std::string failElement;
  // Called at each XPSStartElem with the element's name.
  std::function<void(const std::string&)> onStart;
  // The resource functions the converter was given, for the tests to call.
  GetXPSFontDataFn fontData = nullptr;
  GetXPSICCDataFn iccData = nullptr;
  GetXPSImageDataFn imageData = nullptr;
  IFixedPage* page = nullptr;

  void Reset() { *this = FakeMaker(); }
};

FakeMaker& TheFakeMaker();

}  // namespace kx::test
