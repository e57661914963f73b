// The spooler's IPrintAsyncNotify and its channels. A channel belongs to one job; what it sends
// is copied into the notification queue for the job's user (or every user), where the UI host
// takes it after the job.
#include <atomic>

#include "async_notification_queue.h"
#include "kx/com_object.h"
#include "kx/hresult_error.h"
#include "spooler_registry.h"
#include "winspool.h"

namespace kx {
namespace {

using spooler::AsyncNotificationQueue;
using spooler::SpoolerRegistry;

// Every send is stamped with the printer, job, user, filter and type fixed when the channel was
// made; after CloseChannel, sends fail with ERROR_INVALID_HANDLE.
class NotifyChannel final : public ComObject<IPrintAsyncNotifyChannel> {
 public:
  NotifyChannel(AsyncNotification address, ComPtr<IPrintAsyncNotifyCallback> callback)
      : address_(std::move(address)), callback_(std::move(callback)) {}

  HRESULT STDMETHODCALLTYPE SendNotification(IPrintAsyncNotifyDataObject* data) override {
    if (!data) return E_INVALIDARG;
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    BYTE* bytes = nullptr;
    ULONG size = 0;
    PrintAsyncNotificationType* type = nullptr;
    // ReleaseData follows whatever the checks and the post return, so each successful AcquireData
    // is paired with one release.
    HRESULT hr = data->AcquireData(&bytes, &size, &type);
    if (FAILED(hr)) return hr;
    hr = HResultBoundary([&] {
      // A null pointer is accepted only with zero size, and the payload's type must equal the
      // channel's.
      if ((!bytes && size) || !type || !IsEqualGUID(*type, address_.type)) return E_INVALIDARG;
      // Checked before copying so an oversized payload is never copied; Post checks the same limit
      // again.
      if (size > AsyncNotificationQueue::kMaxBytes) return E_INVALIDARG;
      AsyncNotification notification = address_;
      notification.data.assign(bytes, bytes + size);
      return AsyncNotificationQueue::Instance().Post(std::move(notification));
    });
    data->ReleaseData();
    return hr;
  }

  HRESULT STDMETHODCALLTYPE CloseChannel(IPrintAsyncNotifyDataObject*) override {
    // exchange lets exactly one close succeed; any later close reports an invalid handle.
    if (closed_.exchange(true)) return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    callback_.Reset();  // only the first close gets here
    return S_OK;
  }

 private:
  const AsyncNotification address_;  // everything but the data
  std::atomic<bool> closed_{false};
  ComPtr<IPrintAsyncNotifyCallback> callback_;  // held while the channel is open
};

class AsyncNotify final : public ComObject<IPrintAsyncNotify> {
 public:
  explicit AsyncNotify(std::u16string printerName) : printerName_(std::move(printerName)) {}

  HRESULT STDMETHODCALLTYPE CreatePrintAsyncNotifyChannel(
      DWORD jobId, PrintAsyncNotificationType* type, PrintAsyncNotifyUserFilter filter,
      PrintAsyncNotifyConversationStyle style, IPrintAsyncNotifyCallback* callback,
      IPrintAsyncNotifyChannel** channel) override {
    if (!channel) return E_POINTER;
    *channel = nullptr;
    // A unidirectional channel may pass no callback; a bidirectional one must pass one.
    if (!type || (filter != kPerUser && filter != kAllUsers) ||
        (style != kBiDirectional && style != kUniDirectional) ||
        (style == kBiDirectional && !callback))
      return E_INVALIDARG;
    return HResultBoundary([&] {
      // The job must belong to this printer; the user recorded is the job's owner, not the caller,
      // so per-user notifications are kept for that owner.
      const auto job = SpoolerRegistry::Instance().LookupJob(printerName_, jobId);
      if (!job) return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
      AsyncNotification address;
      address.printerName = printerName_;
      address.jobId = jobId;
      address.userName = job->job.userName;
      address.filter = filter;
      address.type = *type;
      *channel = new NotifyChannel(std::move(address), ComPtr<IPrintAsyncNotifyCallback>(callback));
      return S_OK;
    });
  }

 private:
  const std::u16string printerName_;
};

}  // namespace

// The printer is checked only here; once it is removed its jobs are gone too, so later channel
// creation fails at the job lookup.
HRESULT CreateAsyncNotify(std::u16string_view printerName, IPrintAsyncNotify** notify) {
  if (!notify) return E_POINTER;
  *notify = nullptr;
  return HResultBoundary([&] {
    if (!SpoolerRegistry::Instance().LookupPrinter(std::u16string(printerName)))
      return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
    *notify = new AsyncNotify(std::u16string(printerName));
    return S_OK;
  });
}

// Removes what it returns from the queue, so each notification is handed out once.
std::vector<AsyncNotification> TakeAsyncNotifications(DWORD jobId, std::u16string_view userName) {
  return spooler::AsyncNotificationQueue::Instance().Take(jobId, userName);
}

}  // namespace kx
