// The in-process spooler's asynchronous notifications, as the program that runs a job sees them:
// the notification object a filter gets for a printer, what its channels delivered, and the UI
// host that carries out asynchronous print UI requests on the user's desktop after the job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prnasnot.h"

namespace kx {

// The notification type of asynchronous print UI requests.
inline constexpr PrintAsyncNotificationType kAsyncUiRequestType =
    MakeGuid("F6853F92-EB31-4E23-B6E7-FD69056153F0");

// The spooler's IPrintAsyncNotify for a registered printer (else
// HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME)). Its channels belong to one job of that
// printer and take the job's user from the job's record.
HRESULT CreateAsyncNotify(std::u16string_view printerName, IPrintAsyncNotify** notify);

struct AsyncNotification {
  std::u16string printerName;
  DWORD jobId = 0;
  std::u16string userName;  // the job's user
  PrintAsyncNotifyUserFilter filter = kPerUser;
  PrintAsyncNotificationType type{};
  std::vector<BYTE> data;
};

// Removes and returns, in the order sent, the notifications of a job that the user may see:
// every kAllUsers one and the per-user ones of that user. Others stay for their user.
std::vector<AsyncNotification> TakeAsyncNotifications(DWORD jobId, std::u16string_view userName);

// An asyncPrintUIRequest's custom UI: the module (a file name), its entry point and the
// command text handed to it.
struct AsyncUiRequest {
  std::u16string dll;
  std::string entryPoint;
  std::u16string commandText;
  bool bidi = false;
};

// Reads a request: root asyncPrintUIRequest in the request namespace, v1, requestOpen, customUI
// with its "dll" and "entrypoint" attributes. Fails with E_INVALIDARG for anything else.
HRESULT ParseAsyncUiRequest(std::u16string_view text, AsyncUiRequest* request);

// The entry point's signature: the command text in, a result text out (owned by the module).
using AsyncUiEntryPoint = const WCHAR* (*)(const WCHAR* commandText);

struct AsyncUiOutcome {
  HRESULT hr = S_OK;  // why the request was not carried out; S_OK when its entry point ran
  AsyncUiRequest request;
  std::u16string result;  // what the entry point returned
};

// The UI host: takes the job's notifications for the user and carries out each asynchronous UI
// request among them, loading its module from moduleDirectory only (a module name with a
// directory or ".." is refused) and calling its entry point with the command text. Other
// notification types are dropped. Runs the entry points on the calling thread, one at a time.
std::vector<AsyncUiOutcome> RunAsyncUiRequests(DWORD jobId, std::u16string_view userName,
                                               std::u16string_view moduleDirectory);

}  // namespace kx
