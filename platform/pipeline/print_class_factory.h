// The "PrintClassFactory" of the property bag: answers IPrintAsyncNotify with the in-process
// spooler's notification object for a registered printer (kx/async_ui_host.h); every other
// request answers E_NOINTERFACE.
#pragma once

#include "filterpipeline.h"
#include "kx/com_ptr.h"

namespace kx::pipeline {

ComPtr<IPrintClassObjectFactory> CreatePrintClassFactory();

}  // namespace kx::pipeline
