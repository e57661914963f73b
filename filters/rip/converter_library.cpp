/*
 * Loads the converter library and binds its six entry points by exported name in the constructor.
 * Loaded is true only when all six pointers are non-null. The module is freed in the destructor
 * when one was obtained.
 */
#include "converter_library.h"

#include "maker_library.h"

namespace kx {

ConverterLibrary::ConverterLibrary() : module(LoadMakerLibrary(u"KXXPSCNV.DLL")) {
  startElem = BindEntry<XPSStartElemFn>(module, "XPSStartElem");
  readAtt = BindEntry<XPSReadAttFn>(module, "XPSReadAtt");
  endElem = BindEntry<XPSEndElemFn>(module, "XPSEndElem");
  endCurElem = BindEntry<XPSEndCurElemFn>(module, "XPSEndCurElem");
  setConvResApi = BindEntry<XpsSetConvResAPIFn>(module, "XpsSetConvResAPI");
  setPageDevice = BindEntry<XpsSetPageDeviceFn>(module, "XpsSetPageDevice");
}

ConverterLibrary::~ConverterLibrary() {
  if (module) FreeLibrary(module);
}

bool ConverterLibrary::Loaded() const {
  return startElem && readAtt && endElem && endCurElem && setConvResApi && setPageDevice;
}

}  // namespace kx
