// Our control API of the in-process spooler (kx/spooler_control.h).
#include "kx/spooler_control.h"

#include "kx/hresult_error.h"
#include "spooler_registry.h"
#include "winspool.h"

namespace kx {

using spooler::SpoolerRegistry;

namespace {

// Status changes and removal of an unknown job report ERROR_NOT_FOUND.
constexpr HRESULT kUnknownJob = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
// Used both for an empty name at registration and for a printer that is not registered.
constexpr HRESULT kUnknownPrinter = HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);

HRESULT ChangeStatus(DWORD jobId, DWORD set, DWORD clear) {
  return HResultBoundary([&] {
    return SpoolerRegistry::Instance().ChangeStatus(jobId, set, clear) ? S_OK : kUnknownJob;
  });
}

}  // namespace

HRESULT RegisterPrinter(const SpoolerPrinter& printer) {
  return HResultBoundary([&] {
    // Re-registering an existing name replaces its description and keeps its jobs.
    if (printer.name.empty()) return kUnknownPrinter;
    SpoolerRegistry::Instance().RegisterPrinter(printer);
    return S_OK;
  });
}

HRESULT RemovePrinter(std::u16string_view name) {
  return HResultBoundary([&] {
    return SpoolerRegistry::Instance().RemovePrinter(std::u16string(name)) ? S_OK : kUnknownPrinter;
  });
}

HRESULT AddPrintJob(const SpoolerJob& job, DWORD* jobId) {
  return HResultBoundary([&] {
    if (!jobId) return E_POINTER;
    const auto id = SpoolerRegistry::Instance().AddJob(job);
    // AddJob yields nothing only when the job's printer is not registered.
    if (!id) return kUnknownPrinter;
    *jobId = *id;
    return S_OK;
  });
}

HRESULT SetPrintJobStatus(DWORD jobId, DWORD statusBits) {
  // Setting and clearing go through the same registry call, with the other mask zero.
  return ChangeStatus(jobId, statusBits, 0);
}

HRESULT ClearPrintJobStatus(DWORD jobId, DWORD statusBits) {
  return ChangeStatus(jobId, 0, statusBits);
}

HRESULT RemovePrintJob(DWORD jobId) {
  // Removing a job that is already gone reports kUnknownJob.
  return HResultBoundary(
      [&] { return SpoolerRegistry::Instance().RemoveJob(jobId) ? S_OK : kUnknownJob; });
}

}  // namespace kx
