#include "printer_handles.h"

namespace kx::spooler {

namespace {

// Handle values are counters in an odd range, so no pointer or small integer passes for one.
constexpr std::uintptr_t kHandleBase = 0x5B000001;

std::uintptr_t KeyOf(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

PrinterHandles& PrinterHandles::Instance() {
  static PrinterHandles handles;
  return handles;
}

HANDLE PrinterHandles::Open(const std::u16string& printerName) {
  std::lock_guard lock(mutex_);
  const std::uintptr_t key = kHandleBase + 2 * last_++;
  open_.emplace(key, printerName);
  return reinterpret_cast<HANDLE>(key);
}

bool PrinterHandles::Close(HANDLE handle) {
  std::lock_guard lock(mutex_);
  return open_.erase(KeyOf(handle)) != 0;
}

std::optional<std::u16string> PrinterHandles::PrinterOf(HANDLE handle) const {
  std::lock_guard lock(mutex_);
  const auto found = open_.find(KeyOf(handle));
  if (found == open_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kx::spooler
