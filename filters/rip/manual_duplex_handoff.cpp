/*
 * Runs the manual-duplex hand-off in order. OpenChannel opens a notification channel for the job.
 * AddPath fills the list file. Finish either sends one asynchronous UI request naming the
 * assistant program and the list file, or deletes the list file. The channel and the list file are
 * shared state, so Finish works only after a successful OpenChannel.
 */
#include "manual_duplex_handoff.h"

#include <algorithm>

#include "kx/scoped_variant.h"
#include "manual_duplex_texts.h"
#include "notification_objects.h"
#include "sysinfoapi.h"

namespace kx {
namespace {

bool AboveVersionFive() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Asynchronous print notifications need a major version above 5, and any failure of
  // GetVersionExW counts as an old system.
  return GetVersionExW(&version) && version.dwMajorVersion > 5;
}

// The assistant program's file name, when the bag names one.
std::u16string AssistantName(IPrintPipelinePropertyBag* bag) {
  ScopedVariant name;
  // Gives an empty name when there is no bag, the property is missing, it is not a BSTR, or it is
  // null. Otherwise SysStringLen sets its length and it is cut to kMaxCommandPath.
  if (!bag || bag->GetProperty(u"KxmdFileName64", name.Out()) != S_OK || name.Get().vt != VT_BSTR ||
      !name.Get().bstrVal)
    return {};
  const std::u16string_view value(name.Get().bstrVal, SysStringLen(name.Get().bstrVal));
  return std::u16string(value.substr(0, std::min(value.size(), kMaxCommandPath)));
}

}  // namespace

HRESULT ManualDuplexHandoff::OpenChannel(IPrintClassObjectFactory* factory,
                                         const WCHAR* printerName, ULONG jobId) {
  // On old systems this returns S_OK with no channel, so Finish will later refuse to send and
  // delete the list.
  if (!AboveVersionFive()) return S_OK;
  auto callback = MakeComObject<NotificationCallback>();
  if (!callback) return E_POINTER;
  if (!factory) return E_POINTER;
  HRESULT hr = factory->GetPrintClassObject(printerName, IID_IPrintAsyncNotify,
                                            notify_.ReleaseAndGetVoidAddressOf());
  if (FAILED(hr)) return hr;
  if (!notify_) return E_POINTER;
  PrintAsyncNotificationType type = kAsyncUiRequestType;
  // The channel is per user and bidirectional and carries async UI requests for this job id. The
  // callback ignores anything that comes back.
  hr = notify_->CreatePrintAsyncNotifyChannel(jobId, &type, kPerUser, kBiDirectional,
                                              callback.Get(), channel_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return channel_ ? S_OK : E_POINTER;
}

HRESULT ManualDuplexHandoff::Finish(IPrintPipelinePropertyBag* bag, bool finished) {
  if (!listFile_.Exists()) return S_OK;
  // Nothing is sent when finished is true or the system is too old. E_ABORT then makes the list
  // file be deleted, as does any failed send.
  const HRESULT hr = AboveVersionFive() && !finished ? SendRequest(bag) : E_ABORT;
  if (FAILED(hr)) listFile_.Delete();
  return hr;
}

HRESULT ManualDuplexHandoff::SendRequest(IPrintPipelinePropertyBag* bag) {
  const std::u16string command = FormatCommandText(AssistantName(bag), listFile_.Name());
  const auto request = FormatRequestText(command);
  // An oversized request is caught before the channel is checked, so it gives E_INVALIDARG even
  // when there is no channel.
  if (!request) return E_INVALIDARG;
  if (!channel_) return E_POINTER;
  const ComPtr<NotificationData> data = NotificationData::Create(*request);
  if (!data) return E_OUTOFMEMORY;
  return channel_->SendNotification(data.Get());
}

}  // namespace kx
