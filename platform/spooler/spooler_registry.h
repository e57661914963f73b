// The spooler's printers and jobs, one registry for the process. Every operation locks it, so
// the filters' threads, the job's owner and a cancelling thread may call at once; lookups
// return copies.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "kx/spooler_control.h"

namespace kx::spooler {

struct JobRecord {
  SpoolerJob job;
  DWORD id = 0;
  DWORD status = 0;
  DWORD position = 0;  // 1-based place among its printer's jobs
};

class SpoolerRegistry {
 public:
  static SpoolerRegistry& Instance();

  void RegisterPrinter(const SpoolerPrinter& printer);
  bool RemovePrinter(const std::u16string& name);
  std::optional<SpoolerPrinter> LookupPrinter(const std::u16string& name) const;

  // nullopt: no such printer.
  std::optional<DWORD> AddJob(const SpoolerJob& job);
  bool RemoveJob(DWORD id);
  // Sets, then clears, status bits; false for an unknown job.
  bool ChangeStatus(DWORD id, DWORD set, DWORD clear);
  // Only a job of that printer.
  std::optional<JobRecord> LookupJob(const std::u16string& printer, DWORD id) const;

 private:
  struct PrinterEntry {
    SpoolerPrinter printer;
    std::set<DWORD> jobs;  // in submission order
  };

  mutable std::mutex mutex_;
  std::unordered_map<std::u16string, PrinterEntry> printers_;
  std::unordered_map<DWORD, JobRecord> jobs_;
  DWORD lastJobId_ = 0;
};

}  // namespace kx::spooler
