// The spooler functions of winspool.h over the process's printer registry and handles.
#include <unistd.h>

#include <new>

#include "../printticket/device_description.h"
#include "kx/utf16.h"
#include "printer_handles.h"
#include "record_buffer.h"
#include "spooler_registry.h"
#include "system_time.h"
#include "winspool.h"

namespace kx::spooler {
namespace {

// Error left in place when the wrapped call throws something other than std::bad_alloc.
constexpr DWORD kErrorInternal = 1359;  // ERROR_INTERNAL_ERROR
// The only environment these calls accept or report.
constexpr std::u16string_view kEnvironment = u"Windows x64";
// Version-3 drivers keep their files in this subdirectory of the driver directory.
constexpr std::u16string_view kVersionDirectory = u"3";
constexpr DWORD kDriverVersion = 3;
// Driver file names reported by GetPrinterDriverW, joined to the driver directory and version
// subdirectory.
constexpr std::u16string_view kDriverFile = u"KXDRV.DLL";
constexpr std::u16string_view kDataFile = u"KXINKJET.GPD";
constexpr std::u16string_view kConfigFile = u"KXUI.DLL";
// Datatype reported for every job.
constexpr std::u16string_view kDatatype = u"XPS_PASS";

// Runs a call that returns a Win32 error; nothing it throws leaves the function.
template <class Fn>
BOOL SpoolerCall(Fn&& fn) noexcept {
  DWORD error = kErrorInternal;
  try {
    error = fn();
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
  }
  // Only failures touch the last error; success leaves it as it was.
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

bool IsThisEnvironment(LPCWSTR environment) {
  // Null and empty select this environment; any other text must match exactly.
  return !environment || !*environment || environment == kEnvironment;
}

std::u16string DefaultDriverDirectory() { return Utf8ToUtf16(pt::DriverDirectory().string()); }

// The open printer behind a handle; nullopt when the handle or its printer is gone.
std::optional<SpoolerPrinter> PrinterFor(HANDLE handle) {
  const auto name = PrinterHandles::Instance().PrinterOf(handle);
  // A handle whose printer was removed after opening fails here, like a closed handle.
  return name ? SpoolerRegistry::Instance().LookupPrinter(*name) : std::nullopt;
}

std::u16string MachineName() {
  char host[256] = {};
  // Passing one byte less than the buffer keeps its last zero, so a truncated name stays
  // terminated; on failure the machine name is empty.
  if (gethostname(host, sizeof host - 1) != 0) return u"";
  // The literal is two backslashes, e.g. host print01 gives \\print01.
  return u"\\\\" + Utf8ToUtf16(host);
}

}  // namespace
}  // namespace kx::spooler

using namespace kx::spooler;

extern "C" {

BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW*) {
  return SpoolerCall([&]() -> DWORD {
    if (!phPrinter) return ERROR_INVALID_PARAMETER;
    *phPrinter = nullptr;
    // The name must be registered at open; the PRINTER_DEFAULTSW argument is ignored.
    if (!pPrinterName || !SpoolerRegistry::Instance().LookupPrinter(pPrinterName))
      return ERROR_INVALID_PRINTER_NAME;
    *phPrinter = PrinterHandles::Instance().Open(pPrinterName);
    return ERROR_SUCCESS;
  });
}

BOOL ClosePrinter(HANDLE hPrinter) {
  return SpoolerCall([&]() -> DWORD {
    // Closing an unknown or already closed handle fails with ERROR_INVALID_HANDLE.
    return PrinterHandles::Instance().Close(hPrinter) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  });
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
             LPDWORD pcbNeeded) {
  return SpoolerCall([&]() -> DWORD {
    const auto printer = PrinterFor(hPrinter);
    // The handle is checked before the level, so a bad handle reports ERROR_INVALID_HANDLE at any
    // level.
    if (!printer) return ERROR_INVALID_HANDLE;
    if (Level != 1) return ERROR_INVALID_LEVEL;
    const auto record = SpoolerRegistry::Instance().LookupJob(printer->name, JobId);
    // A job of another printer is refused like an unknown one.
    if (!record) return ERROR_INVALID_PARAMETER;
    JOB_INFO_1W info{};
    info.JobId = record->id;
    info.Status = record->status;
    info.Priority = DEF_PRIORITY;
    info.Position = record->position;
    info.Submitted = ToSystemTime(record->job.submitted);
    const std::u16string machine = MachineName();
    // Fields and strings pair by position, so the two arrays must keep the same order.
    return WriteRecord(
        info,
        std::array{&JOB_INFO_1W::pPrinterName, &JOB_INFO_1W::pMachineName, &JOB_INFO_1W::pUserName,
                   &JOB_INFO_1W::pDocument, &JOB_INFO_1W::pDatatype},
        std::array<std::u16string_view, 5>{printer->name, machine, record->job.userName,
                                           record->job.documentName, kDatatype},
        pJob, cbBuf, pcbNeeded);
  });
}

// Accepts only level 0 with JOB_CONTROL_DELETE; the job is marked deleting, not removed from the
// registry.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE, DWORD Command) {
  return SpoolerCall([&]() -> DWORD {
    const auto printer = PrinterFor(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (Level != 0) return ERROR_INVALID_LEVEL;
    if (Command != JOB_CONTROL_DELETE) return ERROR_INVALID_PARAMETER;
    auto& registry = SpoolerRegistry::Instance();
    // The lookup confirms the job belongs to this printer; ChangeStatus can still fail if the job
    // is removed in between.
    if (!registry.LookupJob(printer->name, JobId) ||
        !registry.ChangeStatus(JobId, JOB_STATUS_DELETING, 0))
      return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
  });
}

BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                       DWORD cbBuf, LPDWORD pcbNeeded) {
  return SpoolerCall([&]() -> DWORD {
    const auto printer = PrinterFor(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (Level != 2) return ERROR_INVALID_LEVEL;
    if (!IsThisEnvironment(pEnvironment)) return ERROR_INVALID_ENVIRONMENT;
    // E.g. driver directory /opt/drv gives /opt/drv/3/KXDRV.DLL; an empty one falls back to the
    // default directory.
    const std::u16string files =
        (printer->driverDirectory.empty() ? DefaultDriverDirectory() : printer->driverDirectory) +
        u"/" + std::u16string(kVersionDirectory) + u"/";
    DRIVER_INFO_2W info{};
    info.cVersion = kDriverVersion;
    return WriteRecord(info,
                       std::array{&DRIVER_INFO_2W::pName, &DRIVER_INFO_2W::pEnvironment,
                                  &DRIVER_INFO_2W::pDriverPath, &DRIVER_INFO_2W::pDataFile,
                                  &DRIVER_INFO_2W::pConfigFile},
                       std::array<std::u16string_view, 5>{
                           printer->driverName, kEnvironment, files + std::u16string(kDriverFile),
                           files + std::u16string(kDataFile), files + std::u16string(kConfigFile)},
                       pDriverInfo, cbBuf, pcbNeeded);
  });
}

BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  return SpoolerCall([&]() -> DWORD {
    // Only the local machine, named by a null or empty string, is accepted.
    if (pName && *pName) return ERROR_INVALID_PRINTER_NAME;
    if (Level != 1) return ERROR_INVALID_LEVEL;
    if (!IsThisEnvironment(pEnvironment)) return ERROR_INVALID_ENVIRONMENT;
    const std::u16string directory = DefaultDriverDirectory();
    const std::array<std::u16string_view, 1> text{directory};
    std::array<WCHAR*, 1> placed{};
    // With record size 0 the buffer receives just the terminated directory path, and the needed
    // size counts its bytes.
    return PlaceStrings(0, text, pDriverDirectory, cbBuf, pcbNeeded, placed);
  });
}

}  // extern "C"
