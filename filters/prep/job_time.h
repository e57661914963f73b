// ReadJobTime: the local time a job's date and time text shows: when the job was submitted, as
// the spooler keeps it, or now when the spooler cannot say.
#pragma once

#include "windef.h"

namespace kx {

// printer and jobId may be null and 0: the time is then the local time now.
SYSTEMTIME ReadJobTime(HANDLE printer, ULONG jobId);

}  // namespace kx
