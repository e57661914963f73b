// The job's time: its submission time in local time when the spooler knows the job, else now.
#include "job_time.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>

#include "kx/spooler_control.h"
#include "winspool.h"

namespace kx {
namespace {

using namespace std::chrono;

class JobTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CET-1CEST puts the process at UTC+1, and at UTC+2 from the last Sunday of March to the last
    // Sunday of October, so the July submission falls in summer time; tzset makes the C library
    // reread TZ.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    SpoolerPrinter registered;
    registered.name = u"Job Time Printer";
    ASSERT_EQ(RegisterPrinter(registered), S_OK);
    std::u16string name = u"Job Time Printer";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer);
    RemovePrinter(u"Job Time Printer");
    // Unsetting TZ and calling tzset again keeps the zone from reaching later tests.
    unsetenv("TZ");
    tzset();
  }

  // Every job gets the same submission time, 12:34 UTC on 15 July 2001 (sys_days counts UTC); the
  // id stays 0 if the add fails.
  DWORD AddJob(std::u16string document) {
    SpoolerJob job{u"Job Time Printer", std::move(document), u"someone",
                   sys_days{2001y / July / 15} + 12h + 34min};
    DWORD id = 0;
    EXPECT_EQ(AddPrintJob(job, &id), S_OK);
    return id;
  }

  HANDLE printer = nullptr;
};

TEST_F(JobTimeTest, IsTheSubmissionTimeInLocalTime) {
  const SYSTEMTIME time = ReadJobTime(printer, AddJob(u"report.xps"));
  EXPECT_EQ(time.wYear, 2001);
  EXPECT_EQ(time.wMonth, 7);
  EXPECT_EQ(time.wDay, 15);
  EXPECT_EQ(time.wHour, 14);  // summer time: UTC+2
  EXPECT_EQ(time.wMinute, 34);
}

TEST_F(JobTimeTest, IsNowWhenTheSpoolerCannotSay) {
  // A job with an empty document name is one of the cases expected to fall back to now.
  const DWORD unnamed = AddJob(u"");
  const SYSTEMTIME cases[] = {ReadJobTime(nullptr, AddJob(u"report.xps")),
                              ReadJobTime(printer, std::nullopt), ReadJobTime(printer, 999999),
                              ReadJobTime(printer, unnamed)};
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Only year and day are compared, since the fallback and GetLocalTime read the clock at
  // different moments.
  for (const SYSTEMTIME& time : cases) {
    EXPECT_EQ(time.wYear, now.wYear);
    EXPECT_EQ(time.wDay, now.wDay);
  }
}

}  // namespace
}  // namespace kx
