// Our control of the in-process print spooler behind winspool.h: what the program that runs a
// job registers (its printer and the job) and what it changes (a job being cancelled).
// Thread-safe: the filters read from their own threads while another thread marks a job
// deleting. Not async-signal-safe: a Ctrl-C handler hands the change to a thread.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "winerror.h"

namespace kx {

struct SpoolerPrinter {
  std::u16string name;
  std::u16string driverName = u"Kexley Inkjet";
  // Empty: the driver directory of GetPrinterDriverDirectoryW, looked up at each call.
  std::u16string driverDirectory;
};

struct SpoolerJob {
  std::u16string printerName;  // a registered printer
  std::u16string documentName;
  std::u16string userName;
  std::chrono::system_clock::time_point submitted = std::chrono::system_clock::now();
};

// Registers a printer, or replaces the record of one with the same name (its jobs stay).
HRESULT RegisterPrinter(const SpoolerPrinter& printer);
// Removes a printer and its jobs; its open handles then fail with ERROR_INVALID_HANDLE.
HRESULT RemovePrinter(std::u16string_view name);

// Adds a job to a registered printer (else HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME));
// ids start at 1 and are not reused.
HRESULT AddPrintJob(const SpoolerJob& job, DWORD* jobId);
// Set or clear JOB_STATUS_* bits; an unknown job gives HRESULT_FROM_WIN32(ERROR_NOT_FOUND).
HRESULT SetPrintJobStatus(DWORD jobId, DWORD statusBits);
HRESULT ClearPrintJobStatus(DWORD jobId, DWORD statusBits);
HRESULT RemovePrintJob(DWORD jobId);

}  // namespace kx
