/*
 * Loads the maker's printer-control library once, binds its six entry points by exported name in
 * the constructor and frees the module in the destructor; Loaded() says whether every binding
 * succeeded.
 */
#include "printer_control_library.h"

#include "maker_library.h"

namespace kx {

PrinterControlLibrary::PrinterControlLibrary() : module(LoadMakerLibrary(u"KXPRNCTL.DLL")) {
  open = BindEntry<PrnCtrlOpenFn>(module, "PrnCtrlOpen");
  devModeSet = BindEntry<DevModeSetFn>(module, "DevModeSet");
  close = BindEntry<PrnCtrlCloseFn>(module, "PrnCtrlClose");
  conversionOpen = BindEntry<PrnCtrlXPS2SPDLOpenFn>(module, "PrnCtrlXPS2SPDLOpen");
  conversionClose = BindEntry<PrnCtrlXPS2SPDLCloseFn>(module, "PrnCtrlXPS2SPDLClose");
  converterContext = BindEntry<GetConvCntFromSPDLCntFn>(module, "GetConvCntFromSPDLCnt");
}

PrinterControlLibrary::~PrinterControlLibrary() {
  if (module) FreeLibrary(module);
}

bool PrinterControlLibrary::Loaded() const {
  // One unbound entry point is enough to make StartOperation fail before any call.
  return open && devModeSet && close && conversionOpen && conversionClose && converterContext;
}

}  // namespace kx
