// Calendar time: SYSTEMTIME fields and FILETIME ticks (100 ns since 1601-01-01), with local time
// from the C library (localtime_r), so TZ and daylight saving time apply to the instant itself.
#include <time.h>

#include <chrono>
#include <cstdint>

#include "winbase.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 864,000,000,000 ticks.
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86400;
// 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysBeforeUnixEpoch = 134774;
constexpr std::int64_t kMaxTicks = INT64_MAX;
// Highest year accepted in both directions: SystemTimeToFileTime rejects later years, and
// FileTimeToSystemTime fails on tick counts that land past it.
constexpr int kMaxYear = 30827;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Counts years from March so the leap day falls at the year's end, with January and February
  // belonging to the year before. For 1970-01-01: year becomes 1969, era 4, yearOfEra 369,
  // dayOfYear 306, dayOfEra 135080, and 4*146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  // Floors the division for negative years, so each 400-year era starts at a multiple of 400.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Inverse of DaysFromCivil on the same March-based years: day 0 gives 1970-01-01 (dayOfEra 135080,
// yearOfEra 369, shiftedMonth 10, so month 1, day 1, year 1970), and day -134774 gives 1601-01-01.
void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  *month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  *year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (*month <= 2);
}

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

BOOL Fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Read as signed, so counts with the top bit set come out negative, and the callers reject them.
std::int64_t TicksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

void SetTicks(std::int64_t ticks, FILETIME* time) {
  time->dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks));
  time->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
}

// Seconds since the Unix epoch of a tick count (rounded down).
time_t UnixSeconds(std::int64_t ticks) {
  // Shifts the origin from 1601 to 1970, because localtime_r takes Unix seconds.
  const std::int64_t sinceEpoch = ticks - kDaysBeforeUnixEpoch * kTicksPerDay;
  std::int64_t seconds = sinceEpoch / kTicksPerSecond;
  // Floors for instants before 1970: 5 ticks before the epoch truncates to second 0 but belongs to
  // second -1.
  if (sinceEpoch % kTicksPerSecond < 0) --seconds;
  return static_cast<time_t>(seconds);
}

}  // namespace

extern "C" {

void GetLocalTime(SYSTEMTIME* lpSystemTime) {
  if (!lpSystemTime) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  lpSystemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  lpSystemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  lpSystemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  lpSystemTime->wDay = static_cast<WORD>(local.tm_mday);
  lpSystemTime->wHour = static_cast<WORD>(local.tm_hour);
  lpSystemTime->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second reads as the last second of its minute.
  lpSystemTime->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // Truncated, so tv_nsec 999,999,999 gives 999.
  lpSystemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime) {
  if (!lpSystemTime || !lpFileTime) return Fail();
  const SYSTEMTIME& t = *lpSystemTime;
  // The day of the week is not checked: callers often leave it unset.
  if (t.wYear < 1601 || t.wYear > kMaxYear || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999)
    return Fail();
  // Adding kDaysBeforeUnixEpoch moves the count from 1970 to 1601, so 1601-01-01 is day 0.
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysBeforeUnixEpoch;
  const std::int64_t seconds = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
  // A millisecond is 10,000 ticks, so 1601-01-01 00:00:00.001 gives 10,000.
  SetTicks(seconds * kTicksPerSecond + std::int64_t{t.wMilliseconds} * 10'000, lpFileTime);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return Fail();
  const std::int64_t ticks = TicksOf(*lpFileTime);
  if (ticks < 0) return Fail();
  const time_t seconds = UnixSeconds(ticks);
  tm local{};
  if (!localtime_r(&seconds, &local)) return Fail();
  // The offset in force at this very instant, so daylight saving time applies; two hours east of
  // UTC is 72,000,000,000 ticks.
  const std::int64_t offset = static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
  // A positive offset is checked before adding, so the sum cannot overflow; a negative one is
  // refused when the result would fall before 1601.
  if ((offset > 0 && ticks > kMaxTicks - offset) || ticks + offset < 0) return Fail();
  SetTicks(ticks + offset, lpLocalFileTime);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) return Fail();
  const std::int64_t ticks = TicksOf(*lpFileTime);
  if (ticks < 0) return Fail();
  // Ticks are non-negative here, so plain division already floors.
  const std::int64_t days = ticks / kTicksPerDay;
  const std::int64_t inDay = ticks % kTicksPerDay;
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days - kDaysBeforeUnixEpoch, &year, &month, &day);
  // Refused before the year is narrowed to a WORD.
  if (year > kMaxYear) return Fail();
  SYSTEMTIME& t = *lpSystemTime;
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  // 1601-01-01 was a Monday.
  t.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  // inDay is under one day, so the hour needs no modulo.
  t.wHour = static_cast<WORD>(inDay / (3600 * kTicksPerSecond));
  t.wMinute = static_cast<WORD>(inDay / (60 * kTicksPerSecond) % 60);
  t.wSecond = static_cast<WORD>(inDay / kTicksPerSecond % 60);
  t.wMilliseconds = static_cast<WORD>(inDay / 10'000 % 1000);
  return TRUE;
}

}  // extern "C"
