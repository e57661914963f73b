// PrinterControlLibrary: the maker's printer-control library "KXPRNCTL.DLL" and its six entry
// points, loaded for the life of one rip filter. Loaded() only when every entry point is there:
// the filter never calls through a missing one.
#pragma once

#include "kxmaker.h"

namespace kx {

struct PrinterControlLibrary {
  PrinterControlLibrary();
  ~PrinterControlLibrary();
  PrinterControlLibrary(const PrinterControlLibrary&) = delete;
  PrinterControlLibrary& operator=(const PrinterControlLibrary&) = delete;

  bool Loaded() const;

  HMODULE module = nullptr;
  PrnCtrlOpenFn open = nullptr;
  DevModeSetFn devModeSet = nullptr;
  PrnCtrlCloseFn close = nullptr;
  PrnCtrlXPS2SPDLOpenFn conversionOpen = nullptr;
  PrnCtrlXPS2SPDLCloseFn conversionClose = nullptr;
  GetConvCntFromSPDLCntFn converterContext = nullptr;
};

}  // namespace kx
