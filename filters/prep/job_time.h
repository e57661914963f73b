// ReadJobTime: the local time a job's date and time text shows: when the job was submitted, as
// the spooler keeps it, or now when the spooler cannot say.
#pragma once

#include <optional>

#include "winbase.h"
#include "windef.h"

namespace kx {

// Without a printer or a job id the time is the local time now.
SYSTEMTIME ReadJobTime(HANDLE printer, std::optional<ULONG> jobId);

}  // namespace kx
