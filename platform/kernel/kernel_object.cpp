/*
 * Keeps one process-wide table from HANDLE to owned KernelObject behind a mutex. RegisterHandle
 * adds entries, FindHandle looks them up, and CloseHandle removes and destroys them. A handle is
 * the object's own address, so it stays unique while the object is registered.
 */
#include "kernel_object.h"

#include <mutex>
#include <unordered_map>

#include "winbase.h"

namespace kx {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
};

HandleTable& Table() {
  // Allocated once and never freed, so handle calls made during static destruction still find it.
  static HandleTable* table = new HandleTable;  // outlives every static destructor
  return *table;
}

}  // namespace

HANDLE RegisterHandle(std::unique_ptr<KernelObject> object) {
  HandleTable& table = Table();
  HANDLE handle = object.get();
  std::lock_guard lock(table.mutex);
  table.objects.emplace(handle, std::move(object));
  return handle;
}

KernelObject* FindHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto found = table.objects.find(handle);
  if (found == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second.get();
}

}  // namespace kx

extern "C" BOOL CloseHandle(HANDLE hObject) {
  std::unique_ptr<kx::KernelObject> object;
  {
    kx::HandleTable& table = kx::Table();
    std::lock_guard lock(table.mutex);
    auto found = table.objects.find(hObject);
    if (found == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(found->second);
    table.objects.erase(found);
  }
  // Because the moved-out object dies here, a destructor that takes time or itself calls into the
  // table never runs with the mutex held.
  return TRUE;  // the object is destroyed outside the lock
}
