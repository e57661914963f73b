/*
 * Tests the spooler calls against printers and jobs created through the kx spooler control
 * functions. TestPrinter registers a printer under a name of the test's own, adds jobs with a
 * fixed user and opens handles the test must close. ReadRecord drives the two-call size protocol
 * of GetJobW and GetPrinterDriverW. ExpectInside checks that each string a record points to lies
 * after the fixed record and ends within the returned size. Job status changed through one handle
 * or through the control functions is read back through another, and each refusal is checked for
 * its last-error code.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "kx/spooler_control.h"
#include "windows.h"

namespace {

using namespace std::chrono;

// A printer of its own per test, removed with its jobs at the end.
struct TestPrinter {
  // The driver directory passed to RegisterPrinter is the start of the file paths that
  // GetPrinterDriverW returns later.
  explicit TestPrinter(std::u16string printerName, std::u16string directory = u"/opt/kx/driver")
      : name(std::move(printerName)) {
    EXPECT_EQ(kx::RegisterPrinter({name, u"Kexley Inkjet Test", std::move(directory)}), S_OK);
  }
  ~TestPrinter() { kx::RemovePrinter(name); }

  // The default submitted time is taken anew at each call. A failed AddPrintJob leaves the
  // returned id at 0.
  DWORD AddJob(std::u16string document, system_clock::time_point submitted = system_clock::now()) {
    DWORD id = 0;
    EXPECT_EQ(kx::AddPrintJob({name, std::move(document), u"alice", submitted}, &id), S_OK);
    return id;
  }
  // The caller owns the returned handle and must pass it to ClosePrinter.
  HANDLE Open() {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &handle, nullptr));
    return handle;
  }

  std::u16string name;
};

struct LocalBlock {
  // Lets std::unique_ptr release LocalAlloc blocks through LocalFree.
  void operator()(void* block) const { LocalFree(block); }
};
using LocalBuffer = std::unique_ptr<BYTE, LocalBlock>;

// Asks for the size, checks that one byte less is refused untouched, then reads the record into
// a zero-filled local block of exactly that size.
template <class Call>
LocalBuffer ReadRecord(Call call, DWORD* size) {
  DWORD needed = 0;
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  LocalBuffer small(static_cast<BYTE*>(LocalAlloc(LPTR, needed)));
  DWORD again = 0;
  // The zero-filled block is one byte short. Besides being refused untouched, the call must report
  // the same needed count again.
  EXPECT_FALSE(call(small.get(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(again, needed);
  for (DWORD i = 0; i < needed; ++i) EXPECT_EQ(small.get()[i], 0) << "written at " << i;

  LocalBuffer buffer(static_cast<BYTE*>(LocalAlloc(LMEM_ZEROINIT | LMEM_FIXED, needed)));
  EXPECT_TRUE(call(buffer.get(), needed, size));
  EXPECT_EQ(*size, needed);
  return buffer;
}

// The string lies after the record and ends inside the buffer.
void ExpectInside(const BYTE* buffer, std::size_t recordSize, DWORD size, LPCWSTR text,
                  std::u16string_view expected) {
  ASSERT_NE(text, nullptr);
  const auto* start = reinterpret_cast<const BYTE*>(text);
  EXPECT_GE(start, buffer + recordSize);
  EXPECT_LE(start + (expected.size() + 1) * sizeof(WCHAR), buffer + size);
  EXPECT_EQ(std::u16string_view(text), expected);
}

TEST(Spooler, JobRecordFollowsTheSizeProtocolWithItsStringsInTheBuffer) {
  TestPrinter printer(u"Job Printer");
  // An earlier job on the same printer puts the measured job at Position 2.
  printer.AddJob(u"earlier.xps");
  const auto submitted = sys_days{2026y / March / 1} + 13h + 45min + 30s + 250ms;
  const DWORD id = printer.AddJob(u"report \u00e9t\u00e9.xps", submitted);
  HANDLE handle = printer.Open();

  DWORD size = 0;
  const LocalBuffer buffer =
      ReadRecord([&](BYTE* into, DWORD bytes,
                     DWORD* needed) { return GetJobW(handle, id, 1, into, bytes, needed); },
                 &size);
  JOB_INFO_1W info;
  // Only the record is copied. Its string pointers still point into buffer, which stays alive
  // until the test ends.
  std::memcpy(&info, buffer.get(), sizeof info);
  EXPECT_EQ(info.JobId, id);
  ExpectInside(buffer.get(), sizeof info, size, info.pPrinterName, u"Job Printer");
  ExpectInside(buffer.get(), sizeof info, size, info.pUserName, u"alice");
  ExpectInside(buffer.get(), sizeof info, size, info.pDocument, u"report \u00e9t\u00e9.xps");
  ExpectInside(buffer.get(), sizeof info, size, info.pDatatype, u"XPS_PASS");
  EXPECT_EQ(info.pStatus, nullptr);
  EXPECT_EQ(info.Status, 0u);
  EXPECT_EQ(info.Position, 2u);
  const SYSTEMTIME& t = info.Submitted;
  // The calendar fields come back as given, milliseconds included, and wDayOfWeek is derived from
  // the date.
  EXPECT_EQ((std::array{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
                        t.wMilliseconds}),
            (std::array<WORD, 8>{2026, 3, 0, 1, 13, 45, 30, 250}));
  EXPECT_TRUE(ClosePrinter(handle));
}

TEST(Spooler, DriverRecordAndDirectoryFollowTheSizeProtocol) {
  TestPrinter printer(u"Driver Printer");
  HANDLE handle = printer.Open();
  DWORD size = 0;
  const LocalBuffer buffer = ReadRecord(
      [&](BYTE* into, DWORD bytes, DWORD* needed) {
        return GetPrinterDriverW(handle, nullptr, 2, into, bytes, needed);
      },
      &size);
  DRIVER_INFO_2W info;
  std::memcpy(&info, buffer.get(), sizeof info);
  EXPECT_EQ(info.cVersion, 3u);
  ExpectInside(buffer.get(), sizeof info, size, info.pName, u"Kexley Inkjet Test");
  ExpectInside(buffer.get(), sizeof info, size, info.pEnvironment, u"Windows x64");
  // Each file path is the registered directory plus /3/ and the file name.
  ExpectInside(buffer.get(), sizeof info, size, info.pDriverPath, u"/opt/kx/driver/3/KXDRV.DLL");
  ExpectInside(buffer.get(), sizeof info, size, info.pDataFile, u"/opt/kx/driver/3/KXINKJET.GPD");
  ExpectInside(buffer.get(), sizeof info, size, info.pConfigFile, u"/opt/kx/driver/3/KXUI.DLL");
  EXPECT_TRUE(ClosePrinter(handle));

  // The directory the print ticket service reads its device description from.
  ::setenv("KX_DRIVER_DIR", "/srv/kexley/driver", 1);
  WCHAR path[MAX_PATH] = {};
  DWORD needed = 0;
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(path),
                                         sizeof path, &needed));
  EXPECT_EQ(std::u16string_view(path), u"/srv/kexley/driver");
  // needed is counted in bytes and includes the terminator: 18 characters plus one, at two bytes
  // each, make 38. Two bytes less, one character short, is refused.
  EXPECT_EQ(needed, sizeof(u"/srv/kexley/driver"));
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(path),
                                          needed - 2, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ::unsetenv("KX_DRIVER_DIR");
}

TEST(Spooler, StatusChangesAreSeenThroughEveryHandle) {
  TestPrinter printer(u"Status Printer");
  const DWORD id = printer.AddJob(u"long.xps");
  HANDLE reader = printer.Open();
  HANDLE canceller = printer.Open();
  // Reads the job only through the reader handle, so changes made through the canceller or the
  // control functions must be visible there. The 1024-byte stack buffer holds the record and its
  // strings.
  const auto status = [&] {
    BYTE buffer[1024];
    DWORD needed = 0;
    EXPECT_TRUE(GetJobW(reader, id, 1, buffer, sizeof buffer, &needed));
    JOB_INFO_1W info;
    std::memcpy(&info, buffer, sizeof info);
    return info.Status;
  };

  // Deleting through SetJobW only marks the job JOB_STATUS_DELETING. SetPrintJobStatus adds a bit
  // alongside it, and ClearPrintJobStatus removes exactly the bits it is given.
  EXPECT_TRUE(SetJobW(canceller, id, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(status(), JOB_STATUS_DELETING);
  EXPECT_EQ(kx::SetPrintJobStatus(id, JOB_STATUS_DELETED), S_OK);
  EXPECT_EQ(status(), JOB_STATUS_DELETING | JOB_STATUS_DELETED);
  EXPECT_EQ(kx::ClearPrintJobStatus(id, JOB_STATUS_DELETING | JOB_STATUS_DELETED), S_OK);
  EXPECT_EQ(status(), 0u);
  EXPECT_TRUE(ClosePrinter(reader));
  EXPECT_TRUE(ClosePrinter(canceller));
}

TEST(Spooler, RefusesUnknownHandlesJobsPrintersAndLevels) {
  TestPrinter printer(u"Refusing Printer");
  TestPrinter other(u"Other Printer");
  const DWORD id = printer.AddJob(u"a.xps");
  const DWORD otherJob = other.AddJob(u"b.xps");
  const DWORD removedJob = printer.AddJob(u"c.xps");
  EXPECT_EQ(kx::RemovePrintJob(removedJob), S_OK);
  HANDLE open = printer.Open();
  HANDLE closed = printer.Open();
  EXPECT_TRUE(ClosePrinter(closed));
  HANDLE ofRemovedPrinter = nullptr;
  {
    TestPrinter gone(u"Gone Printer");
    // The handle is opened on a printer that is removed when this block ends, so the handle
    // outlives its printer.
    ofRemovedPrinter = gone.Open();
  }
  int local = 0;

  // Each case runs on both GetJobW and SetJobW with the same expected error. SetJobW gets level -
  // 1, so the level-1 cases pass 0 as in the plain delete above, and the level-2 case passes 1.
  struct Case {
    const char* what;
    HANDLE handle;
    DWORD job;
    DWORD level;
    DWORD error;
  } cases[] = {
      {"closed handle", closed, id, 1, ERROR_INVALID_HANDLE},
      {"null handle", nullptr, id, 1, ERROR_INVALID_HANDLE},
      {"not a handle", &local, id, 1, ERROR_INVALID_HANDLE},
      {"printer removed", ofRemovedPrinter, id, 1, ERROR_INVALID_HANDLE},
      {"unknown job", open, 999999, 1, ERROR_INVALID_PARAMETER},
      {"removed job", open, removedJob, 1, ERROR_INVALID_PARAMETER},
      {"job of another printer", open, otherJob, 1, ERROR_INVALID_PARAMETER},
      {"level 2", open, id, 2, ERROR_INVALID_LEVEL},
  };
  for (const Case& c : cases) {
    BYTE buffer[1024];
    DWORD needed = 0;
    // Cleared before each call so the check sees the error this call set, not one left by the
    // previous call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetJobW(c.handle, c.job, c.level, buffer, sizeof buffer, &needed)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetJobW(c.handle, c.job, c.level - 1, nullptr, JOB_CONTROL_DELETE)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // A handle that was already closed is refused when closed a second time.
  EXPECT_FALSE(ClosePrinter(closed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(ofRemovedPrinter, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Only Windows x64 is accepted as the environment; another name is refused with
  // ERROR_INVALID_ENVIRONMENT.
  EXPECT_FALSE(
      GetPrinterDriverW(open, const_cast<LPWSTR>(u"Windows NT x86"), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);

  // none starts as a non-null pointer, which proves that a failed open writes nullptr into it.
  HANDLE none = &local;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"No Such Printer"), &none, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(none, nullptr);
  DWORD newId = 0;
  EXPECT_EQ(kx::AddPrintJob({u"No Such Printer", u"x.xps", u"bob"}, &newId),
            HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME));
  // The removed job is unknown to the control functions as well.
  EXPECT_EQ(kx::SetPrintJobStatus(removedJob, JOB_STATUS_DELETING),
            HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_TRUE(ClosePrinter(open));
  // The handle of the removed printer still closes without error.
  EXPECT_TRUE(ClosePrinter(ofRemovedPrinter));
}

}  // namespace
