// Local memory: fixed blocks of the process heap, so HeapSize works on them too.
#include "winbase.h"

extern "C" {

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  if (uFlags & ~LPTR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HLOCAL block =
      HeapAlloc(GetProcessHeap(), (uFlags & LMEM_ZEROINIT) ? HEAP_ZERO_MEMORY : 0, uBytes);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HLOCAL LocalFree(HLOCAL hMem) {
  HeapFree(GetProcessHeap(), 0, hMem);
  return nullptr;
}

}  // extern "C"
