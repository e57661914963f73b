// The objects of the manual-duplex request: the notification data the channel sends (the
// request text in a zero-filled 2048-byte block and the notification type in a 16-byte block,
// both local memory, freed with the last reference) and the channel's callback, which expects
// no answer.
#pragma once

#include <string_view>

#include "kx/async_ui_host.h"
#include "kx/com_object.h"

namespace kx {

class NotificationData final : public ComObject<IPrintAsyncNotifyDataObject> {
 public:
  static constexpr ULONG kDataBytes = 2048;

  // Of type kAsyncUiRequestType. Null when the memory cannot be had. The text is cut to 1023 units;
  // its terminator stays.
  static ComPtr<NotificationData> Create(std::u16string_view text);

  // The data, its size and type, as they are (no copies); adds a reference.
  HRESULT STDMETHODCALLTYPE AcquireData(BYTE** data, ULONG* size,
                                        PrintAsyncNotificationType** type) override;
  // Releases the reference AcquireData added.
  HRESULT STDMETHODCALLTYPE ReleaseData() override;

 private:
  NotificationData(BYTE* data, PrintAsyncNotificationType* type) : data_(data), type_(type) {}
  ~NotificationData() override;

  HRESULT status_ = S_OK;
  BYTE* data_;
  ULONG size_ = kDataBytes;
  PrintAsyncNotificationType* type_;
};

class NotificationCallback final : public ComObject<IPrintAsyncNotifyCallback> {
 public:
  HRESULT STDMETHODCALLTYPE OnEventNotify(IPrintAsyncNotifyChannel*,
                                          IPrintAsyncNotifyDataObject*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ChannelClosed(IPrintAsyncNotifyChannel*,
                                          IPrintAsyncNotifyDataObject*) override {
    return S_OK;
  }
};

}  // namespace kx
