/*
 * Gives the spooler's submission time for a job, converted to local time. It falls back to the
 * current local time whenever the printer, the job id, the job record or a conversion is missing
 * or fails.
 */
#include "job_time.h"

#include <memory>

#include "winspool.h"

namespace kx {
namespace {

struct LocalDeleter {
  void operator()(void* block) const { LocalFree(block); }
};

// The submission time (UTC) as local time; false when a conversion fails.
bool LocalSubmissionTime(const SYSTEMTIME& submitted, SYSTEMTIME* local) {
  FILETIME utcTicks{};
  FILETIME localTicks{};
  return SystemTimeToFileTime(&submitted, &utcTicks) &&
         FileTimeToLocalFileTime(&utcTicks, &localTicks) &&
         FileTimeToSystemTime(&localTicks, local);
}

}  // namespace

SYSTEMTIME ReadJobTime(HANDLE printer, std::optional<ULONG> jobId) {
  SYSTEMTIME time{};
  // Read first, so that every early return has a value.
  GetLocalTime(&time);
  if (!printer || !jobId) return time;
  DWORD needed = 0;
  // This sizing call passes no buffer, so it cannot return the record and only fills needed.
  GetJobW(printer, *jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return time;
  const std::unique_ptr<void, LocalDeleter> buffer(LocalAlloc(LPTR, needed));
  if (!buffer) return time;
  auto* job = static_cast<JOB_INFO_1W*>(buffer.get());
  SYSTEMTIME submitted{};
  // A job record with a null or empty document name keeps the current time.
  if (GetJobW(printer, *jobId, 1, static_cast<LPBYTE>(buffer.get()), needed, &needed) &&
      job->pDocument && *job->pDocument && LocalSubmissionTime(job->Submitted, &submitted))
    time = submitted;
  return time;
}

}  // namespace kx
