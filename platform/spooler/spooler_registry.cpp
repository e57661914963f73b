/*
 * Printers are kept by name with the ordered ids of their jobs, and jobs by id; each method holds
 * the one mutex, so the two maps change together and every job id appears in its printer's set.
 */
#include "spooler_registry.h"

#include <iterator>

namespace kx::spooler {

SpoolerRegistry& SpoolerRegistry::Instance() {
  static SpoolerRegistry registry;
  return registry;
}

void SpoolerRegistry::RegisterPrinter(const SpoolerPrinter& printer) {
  std::lock_guard lock(mutex_);
  // operator[] creates the entry for a new name; for a known one only the description is replaced
  // and its jobs stay.
  printers_[printer.name].printer = printer;
}

bool SpoolerRegistry::RemovePrinter(const std::u16string& name) {
  std::lock_guard lock(mutex_);
  const auto found = printers_.find(name);
  if (found == printers_.end()) return false;
  // A printer's jobs leave with it, so no job outlives its printer.
  for (const DWORD id : found->second.jobs) jobs_.erase(id);
  printers_.erase(found);
  return true;
}

std::optional<SpoolerPrinter> SpoolerRegistry::LookupPrinter(const std::u16string& name) const {
  std::lock_guard lock(mutex_);
  const auto found = printers_.find(name);
  if (found == printers_.end()) return std::nullopt;
  return found->second.printer;
}

std::optional<DWORD> SpoolerRegistry::AddJob(const SpoolerJob& job) {
  std::lock_guard lock(mutex_);
  const auto printer = printers_.find(job.printerName);
  if (printer == printers_.end()) return std::nullopt;
  // Ids are never reused within a run (0 is no job).
  const DWORD id = ++lastJobId_;
  jobs_.emplace(id, JobRecord{job, id, 0, 0});
  printer->second.jobs.insert(id);
  return id;
}

bool SpoolerRegistry::RemoveJob(DWORD id) {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end()) return false;
  // at relies on the job's printer still being registered, which RemovePrinter keeps true by
  // erasing the printer's jobs with it.
  printers_.at(found->second.job.printerName).jobs.erase(id);
  jobs_.erase(found);
  return true;
}

bool SpoolerRegistry::ChangeStatus(DWORD id, DWORD set, DWORD clear) {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end()) return false;
  // Set, then clear: e.g. status 0101 with set 0010 and clear 0100 gives 0011.
  found->second.status = (found->second.status | set) & ~clear;
  return true;
}

std::optional<JobRecord> SpoolerRegistry::LookupJob(const std::u16string& printer, DWORD id) const {
  std::lock_guard lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end() || found->second.job.printerName != printer) return std::nullopt;
  JobRecord record = found->second;
  const auto& queue = printers_.at(printer).jobs;
  // Ids ascend with submission, so the set's order is the queue order; e.g. jobs {3, 5, 9} give
  // job 5 position 2.
  record.position = static_cast<DWORD>(std::distance(queue.begin(), queue.find(id)) + 1);
  return record;
}

}  // namespace kx::spooler
