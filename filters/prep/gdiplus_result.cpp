/*
 * Maps each GDI+ status to an HRESULT, folding both memory statuses into E_OUTOFMEMORY and any
 * unlisted status into E_FAIL.
 */
#include "gdiplus_result.h"

#include "winbase.h"

namespace kx {

HRESULT GdiplusResult(Gdiplus::Status status) {
  switch (status) {
    case Gdiplus::Ok:
      return S_OK;
    case Gdiplus::InvalidParameter:
      return E_INVALIDARG;
    case Gdiplus::OutOfMemory:
    // InsufficientBuffer shares E_OUTOFMEMORY with OutOfMemory, so a caller cannot tell the two
    // apart by the result.
    case Gdiplus::InsufficientBuffer:
      return E_OUTOFMEMORY;
    case Gdiplus::ObjectBusy:
      return E_PENDING;
    case Gdiplus::NotImplemented:
      return E_NOTIMPL;
    case Gdiplus::Win32Error: {
      // A Win32 error without a failure code behind it is still a failure.
      const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
      return FAILED(hr) ? hr : E_FAIL;
    }
    case Gdiplus::FileNotFound:
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case Gdiplus::AccessDenied:
      return E_ACCESSDENIED;
    default:
      return E_FAIL;
  }
}

}  // namespace kx
