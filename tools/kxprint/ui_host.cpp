/*
 * Runs the job's queued asynchronous UI requests as the current user and reports each one that
 * failed. DropUiRequests instead takes a job's requests without running them.
 */
#include "ui_host.h"

#include <cstdlib>
#include <filesystem>

#include "hresult_text.h"
#include "kx/async_ui_host.h"
#include "kx/utf16.h"
#include "spooled_job.h"

namespace kx::kxprint {

std::vector<std::string> RunUiHost(const UiHostJob& job) {
  std::error_code error;
  const std::filesystem::path output = std::filesystem::absolute(job.output, error);
  // The third argument 0 keeps a KXMD_OUTPUT the user already set. The path is made absolute when
  // possible, else passed as given.
  setenv("KXMD_OUTPUT", (error ? job.output : output.string()).c_str(), 0);
  if (job.yes) setenv("KXMD_YES", "1", 1);
  std::vector<std::string> failures;
  const auto outcomes = RunAsyncUiRequests(job.jobId, Utf8ToUtf16(pipeline::CurrentUserName()),
                                           Utf8ToUtf16(job.moduleDirectory));
  for (const AsyncUiOutcome& outcome : outcomes)
    if (FAILED(outcome.hr))
      failures.push_back("the request for " + Utf16ToUtf8(outcome.request.dll) + " " +
                         outcome.request.entryPoint +
                         " was not carried out: " + pipeline::DescribeHResult(outcome.hr));
  return failures;
}

void DropUiRequests(ULONG jobId) {
  TakeAsyncNotifications(jobId, Utf8ToUtf16(pipeline::CurrentUserName()));
}

}  // namespace kx::kxprint
