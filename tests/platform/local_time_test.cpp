// Calendar time conversions, and local time by the C library's time zone rules.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

#include "windows.h"

namespace {

// wDayOfWeek stays 0: the cases show conversion to FILETIME does not check it, and the way back
// fills it in.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                WORD milliseconds = 0) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  t.wMilliseconds = milliseconds;
  return t;
}

std::uint64_t Ticks(const FILETIME& time) {
  // FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC, split into two 32-bit halves.
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(std::uint64_t ticks) {
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Sets TZ for one test and puts the old one back.
class ZoneTest : public ::testing::Test {
 protected:
  void Use(const char* zone) {
    setenv("TZ", zone, 1);
    // tzset makes the C library pick up the new TZ before the next conversion.
    tzset();
  }
  void TearDown() override {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  // Read when the fixture is built, before any Use; an unset TZ and an empty one are both restored
  // as unset.
  std::string old_ = getenv("TZ") ? getenv("TZ") : "";
};

// For 1970: 134774 days, 11644473600 seconds, times 10^7 ticks per second; for 2000, the 999
// milliseconds are the final 9990000 ticks, at 10000 per millisecond.
TEST(SystemTime, ConvertsBothWaysAcrossTheCalendar) {
  struct Case {
    SYSTEMTIME time;
    std::uint64_t ticks;
    WORD dayOfWeek;
  } cases[] = {
      {Time(1601, 1, 1), 0, 1},                      // a Monday
      {Time(1970, 1, 1), 116444736000000000ull, 4},  // the Unix epoch, a Thursday
      {Time(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ull, 2},
      {Time(2026, 12, 13, 3, 4, 5, 6), 134416046450060000ull, 0},
  };
  for (const Case& c : cases) {
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &file)) << c.time.wYear;
    EXPECT_EQ(Ticks(file), c.ticks) << c.time.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wHour, c.time.wHour);
    EXPECT_EQ(back.wMinute, c.time.wMinute);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.time.wYear;
  }
}

TEST(SystemTime, RefusesDatesThatDoNotExist) {
  // Year 1600 lies before the FILETIME epoch; the others are a non-leap February 29, month 13,
  // April 31, day 0, hour 24 and a year past the upper limit.
  const SYSTEMTIME wrong[] = {Time(1600, 12, 31), Time(2023, 2, 29), Time(2024, 13, 1),
                              Time(2024, 4, 31),  Time(2024, 1, 0),  Time(2024, 1, 1, 24),
                              Time(30828, 1, 1)};
  for (const SYSTEMTIME& t : wrong) {
    FILETIME file{};
    // Clearing the error first shows that each failing call sets ERROR_INVALID_PARAMETER itself.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SystemTimeToFileTime(&t, &file)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // With the top bit set, the count is negative as a signed number, and both conversions refuse
  // it.
  const FILETIME negative = FromTicks(0x8000000000000000ull);
  SYSTEMTIME t{};
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &t));
  FILETIME local{};
  EXPECT_FALSE(FileTimeToLocalFileTime(&negative, &local));
}

TEST_F(ZoneTest, LocalTimeFollowsTheZoneAndItsDaylightSavingForTheInstantItself) {
  // POSIX rules: one hour east of UTC, with summer time from the last Sunday of March to the last
  // Sunday of October, ending at 03:00.
  Use("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    SYSTEMTIME utc;
    WORD localHour;
  } cases[] = {
      {Time(2026, 1, 15, 12), 13},  // winter: UTC+1
      {Time(2026, 7, 15, 12), 14},  // summer: UTC+2
  };
  for (const Case& c : cases) {
    FILETIME utc{};
    FILETIME local{};
    SYSTEMTIME shown{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &shown));
    EXPECT_EQ(shown.wHour, c.localHour) << c.utc.wMonth;
    EXPECT_EQ(shown.wDay, 15);
  }
}

TEST_F(ZoneTest, GetLocalTimeIsNowInTheZone) {
  Use("UTC0");
  SYSTEMTIME before{};
  GetLocalTime(&before);
  const time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  EXPECT_EQ(before.wYear, utc.tm_year + 1900);
  EXPECT_EQ(before.wMonth, utc.tm_mon + 1);
  EXPECT_EQ(before.wDayOfWeek, utc.tm_wday);
  EXPECT_LT(before.wMilliseconds, 1000);

  // A POSIX offset counts westward as positive, so -14 puts this zone 14 hours ahead of UTC.
  Use("<+14>-14");  // the earliest zone: its date is never behind UTC's
  SYSTEMTIME ahead{};
  GetLocalTime(&ahead);
  FILETIME a{};
  FILETIME b{};
  ASSERT_TRUE(SystemTimeToFileTime(&ahead, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&before, &b));
  // 36e9 is 3600 seconds of 10^7 ticks each; the 0.1-hour margin covers the time that passes
  // between the two GetLocalTime calls.
  const double hours = static_cast<double>(Ticks(a) - Ticks(b)) / 36e9;
  EXPECT_NEAR(hours, 14.0, 0.1);
}

}  // namespace
