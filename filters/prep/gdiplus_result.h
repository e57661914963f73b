// The HRESULT of a GDI+ status, as the filter reports GDI+ failures.
#pragma once

#include "gdiplus.h"

namespace kx {

// Ok S_OK, InvalidParameter E_INVALIDARG, OutOfMemory and InsufficientBuffer E_OUTOFMEMORY,
// ObjectBusy E_PENDING, NotImplemented E_NOTIMPL, Win32Error the last error's HRESULT,
// FileNotFound 0x80070002, AccessDenied E_ACCESSDENIED, anything else E_FAIL.
HRESULT GdiplusResult(Gdiplus::Status status);

}  // namespace kx
