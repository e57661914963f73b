// A point in time as the spooler reports it: SYSTEMTIME in UTC.
#pragma once

#include <chrono>

#include "winbase.h"

namespace kx::spooler {

SYSTEMTIME ToSystemTime(std::chrono::system_clock::time_point utc);

}  // namespace kx::spooler
