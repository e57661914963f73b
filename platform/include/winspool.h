// The print spooler as the filters call it: printers opened by name, a job's record, the
// printer's driver files and the driver directory. The printers and jobs are the in-process
// spooler's (registered through kx/spooler_control.h).
//
// Records of GetJobW and GetPrinterDriverW are written into the caller's buffer: the structure
// first, its strings after it. A null buffer or one smaller than *pcbNeeded gives FALSE,
// ERROR_INSUFFICIENT_BUFFER and the size needed in *pcbNeeded. Failures set the last error:
// ERROR_INVALID_HANDLE (closed or unknown handle, or its printer removed), ERROR_INVALID_PARAMETER
// (unknown job, job of another printer, null pcbNeeded), ERROR_INVALID_LEVEL,
// ERROR_INVALID_ENVIRONMENT, ERROR_INVALID_PRINTER_NAME. Safe to call from any thread.
#pragma once

#include "winbase.h"

inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_INVALID_ENVIRONMENT = 1805;

inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_OFFLINE = 0x00000020;
inline constexpr DWORD JOB_STATUS_PAPEROUT = 0x00000040;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
inline constexpr DWORD JOB_STATUS_DELETED = 0x00000100;
inline constexpr DWORD JOB_STATUS_BLOCKED_DEVQ = 0x00000200;
inline constexpr DWORD JOB_STATUS_USER_INTERVENTION = 0x00000400;
inline constexpr DWORD JOB_STATUS_RESTART = 0x00000800;
inline constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;

inline constexpr DWORD JOB_CONTROL_DELETE = 5;

inline constexpr DWORD DEF_PRIORITY = 1;

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;  // UTC
};

struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};

struct DEVMODEW;
struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  DEVMODEW* pDevMode;
  DWORD DesiredAccess;
};

using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

extern "C" {
// pDefault is accepted and ignored. Unregistered name: ERROR_INVALID_PRINTER_NAME.
BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
// Level 1 (JOB_INFO_1W).
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
             LPDWORD pcbNeeded);
// Level 0 with JOB_CONTROL_DELETE: the job's status gains JOB_STATUS_DELETING; the job stays
// until its owner removes it.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
// Level 2 (DRIVER_INFO_2W); pEnvironment null or "Windows x64". The driver files lie in the
// printer's driver directory's version subdirectory "3".
BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                       DWORD cbBuf, LPDWORD pcbNeeded);
// Level 1: the driver directory as a terminated string (the print ticket service's directory:
// $KX_DRIVER_DIR, else "driver" next to the platform library's directory). pName null or empty
// (this machine); pEnvironment null or "Windows x64".
BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);
}
