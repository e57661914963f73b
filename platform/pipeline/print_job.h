// RunPrintJob: one print job through the driver's filter chain, as the print pipeline runs it.
//
// Loads each filter's module, creates the filter through DllGetClassObject and initialises it
// with a communicator, the property bag ("PrintClassFactory", "PrinterName", "PrintJobId",
// "PerUserPrintTicket", "UserSecurityToken") and a manager control; runs every StartOperation on its own thread,
// parts flowing from the package reader through bounded queues to the output. A filter's
// RequestShutdown or failure stops the whole job: ShutdownOperation to every other filter and
// every queue aborted, so no thread stays blocked; all threads are joined before it returns.
// The output appears under its name only when the job succeeded. Modules are unloaded at the
// end when their DllCanUnloadNow allows it.
// The printer and a job are registered with the in-process spooler for the run; "PrintJobId"
// is that job's id (see spooled_job.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "page_ranges.h"
#include "pipeline_config.h"
#include "winerror.h"

namespace kx::pipeline {

struct PrintJobOptions {
  std::string input;   // the XPS package
  std::string output;  // the XPS package, or printer data when the last filter makes it
  PipelineConfig config;
  int lastFilter = -1;     // the last filter to run (LastFilterToRun); -1: the last XPS one
  std::string userTicket;  // the per-user ticket file
  std::string jobTicket;   // a job ticket file attached to the sequence; empty: none
  // A delta merged over the job ticket (kxprint -O); empty: none.
  std::string optionsTicket;
  std::string printerName = "Kexley Inkjet";
  // The most the input may inflate to, whatever its size; 0: the reader's default budget.
  std::uint64_t inflateCap = 0;
  std::size_t queueCapacity = 16;        // parts waiting between two filters
  std::function<void(unsigned)> onPage;  // after each page written, from a job thread
  // Once the job is known to the spooler, before any filter runs: its id.
  std::function<void(ULONG)> onJobStarted;
  // Only these input pages are fed to the chain; empty: all.
  PageRanges pageRanges;
  // The encoder library the rip filter loads instead of the driver's "EncDllName64" (kxprint's
  // previews); empty: the driver's.
  std::string encoderLibrary;
};

struct PrintJobResult {
  HRESULT hr = S_OK;
  std::string message;  // one line naming the cause; empty on success
  unsigned pages = 0;   // pages written (printer data: pages the last filter took in)
};

PrintJobResult RunPrintJob(const PrintJobOptions& options);

}  // namespace kx::pipeline
