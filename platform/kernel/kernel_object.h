// What a kernel HANDLE stands for. Every object handed out as a HANDLE is registered here, so
// CloseHandle and the calls that take a handle reject a closed or made-up one instead of
// following a stale pointer.
#pragma once

#include <memory>

#include "windef.h"

namespace kx {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Registers the object and gives its handle.
HANDLE RegisterHandle(std::unique_ptr<KernelObject> object);
// The live object of a handle when it is of type T, else null (ERROR_INVALID_HANDLE is set).
KernelObject* FindHandle(HANDLE handle);
template <class T>
T* HandleObject(HANDLE handle) {
  return dynamic_cast<T*>(FindHandle(handle));
}

}  // namespace kx
