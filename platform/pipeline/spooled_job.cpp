/*
 * Registers the printer and then a job with the in-process spooler when constructed. The job's
 * document name is the input's file name, and its user comes from CurrentUserName. The destructor
 * removes the job by its id.
 */
#include "spooled_job.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kx/hresult_error.h"
#include "kx/spooler_control.h"
#include "kx/utf16.h"

namespace kx::pipeline {

namespace {

void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) throw HResultError{hr};
}

}  // namespace

std::string CurrentUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf can answer -1 when it has no limit; 16384 bytes are then used for the entry's strings.
  std::vector<char> text(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, text.data(), text.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name)
    return found->pw_name;
  const char* user = std::getenv("USER");
  // With USER unset the name is empty.
  return user ? user : "";
}

SpooledJob::SpooledJob(const std::string& printerName, const std::string& input) {
  SpoolerPrinter printer;
  printer.name = Utf8ToUtf16(printerName);
  ThrowIfFailed(RegisterPrinter(printer));
  SpoolerJob job;
  job.printerName = printer.name;
  job.documentName = Utf8ToUtf16(std::filesystem::path(input).filename().string());
  job.userName = Utf8ToUtf16(CurrentUserName());
  ThrowIfFailed(AddPrintJob(job, &id_));
}

SpooledJob::~SpooledJob() { RemovePrintJob(id_); }

}  // namespace kx::pipeline
