/*
 * Splits a UTC time point into SYSTEMTIME fields, with milliseconds as the fraction of the second.
 */
#include "system_time.h"

namespace kx::spooler {

SYSTEMTIME ToSystemTime(std::chrono::system_clock::time_point utc) {
  using namespace std::chrono;
  // floor, not a cast, so times before the epoch still round down to the right day.
  const auto day = floor<days>(utc);
  const year_month_day date{day};
  const hh_mm_ss time{floor<milliseconds>(utc - day)};
  // Fields follow SYSTEMTIME's order; the weekday uses the C encoding, Sunday being 0.
  return SYSTEMTIME{static_cast<WORD>(static_cast<int>(date.year())),
                    static_cast<WORD>(static_cast<unsigned>(date.month())),
                    static_cast<WORD>(weekday{day}.c_encoding()),
                    static_cast<WORD>(static_cast<unsigned>(date.day())),
                    static_cast<WORD>(time.hours().count()),
                    static_cast<WORD>(time.minutes().count()),
                    static_cast<WORD>(time.seconds().count()),
                    static_cast<WORD>(time.subseconds().count())};
}

}  // namespace kx::spooler
