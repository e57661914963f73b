// ConverterLibrary: the maker's converter library "KXXPSCNV.DLL" and its six entry points,
// loaded for one page feed (or one remote dictionary feed) and freed with it. Loaded() only
// when every entry point is there.
#pragma once

#include "kxmaker.h"

namespace kx {

struct ConverterLibrary {
  ConverterLibrary();
  ~ConverterLibrary();
  ConverterLibrary(const ConverterLibrary&) = delete;
  ConverterLibrary& operator=(const ConverterLibrary&) = delete;

  bool Loaded() const;

  HMODULE module = nullptr;
  XPSStartElemFn startElem = nullptr;
  XPSReadAttFn readAtt = nullptr;
  XPSEndElemFn endElem = nullptr;
  XPSEndCurElemFn endCurElem = nullptr;
  XpsSetConvResAPIFn setConvResApi = nullptr;
  XpsSetPageDeviceFn setPageDevice = nullptr;
};

}  // namespace kx
