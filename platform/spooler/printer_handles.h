// Printer handles: opaque values naming an open printer. A handle is checked on every use, and
// a closed one is never handed out again, so a stale handle is refused rather than aliased.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "windef.h"

namespace kx::spooler {

class PrinterHandles {
 public:
  static PrinterHandles& Instance();

  HANDLE Open(const std::u16string& printerName);
  bool Close(HANDLE handle);
  // The printer name, or nullopt for a closed or unknown handle.
  std::optional<std::u16string> PrinterOf(HANDLE handle) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::u16string> open_;
  std::uintptr_t last_ = 0;
};

}  // namespace kx::spooler
