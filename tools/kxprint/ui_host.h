// kxprint as the spooler's UI host on the user's desktop: after the job it carries out the job's
// asynchronous UI requests, such as kxrip's manual-duplex request, whose entry point starts the
// driver's assistant program and waits for it. The assistant inherits kxprint's environment:
// KXMD_OUTPUT names the output the job was written to (the backs are added to it) unless the
// user set it, and KXMD_YES=1 (--manual-duplex-yes) has it print without asking.
#pragma once

#include <string>
#include <vector>

#include "windef.h"

namespace kx::kxprint {

struct UiHostJob {
  ULONG jobId = 0;
  std::string output;           // the job's output file
  std::string moduleDirectory;  // where the job's filter modules lie
  bool yes = false;
};

// One line for each request that could not be carried out; empty when all were (or there
// were none).
std::vector<std::string> RunUiHost(const UiHostJob& job);

// Drops the requests of a job that did not complete: its second pass must not be printed.
void DropUiRequests(ULONG jobId);

}  // namespace kx::kxprint
