#include "job_time.h"

#include "winbase.h"

namespace kx {

SYSTEMTIME ReadJobTime(HANDLE, ULONG) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

}  // namespace kx
