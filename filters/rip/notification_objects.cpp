/*
 * Creates the notification data from two zero-filled LocalAlloc blocks, hands them out by pointer
 * in AcquireData and frees them in the destructor once the last reference goes.
 */
#include "notification_objects.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "winbase.h"

namespace kx {

ComPtr<NotificationData> NotificationData::Create(std::u16string_view text) {
  auto* data = static_cast<BYTE*>(LocalAlloc(LPTR, kDataBytes));
  auto* type = static_cast<PrintAsyncNotificationType*>(LocalAlloc(LPTR, sizeof(GUID)));
  if (!data || !type) {
    if (data) LocalFree(data);
    if (type) LocalFree(type);
    return {};
  }
  // At most 2048/2 - 1 = 1023 units are copied. Because LPTR zero-fills the block, the last unit
  // stays a terminator.
  const std::size_t units = std::min(text.size(), kDataBytes / sizeof(WCHAR) - 1);
  std::memcpy(data, text.data(), units * sizeof(WCHAR));
  *type = kAsyncUiRequestType;
  auto* object = new (std::nothrow) NotificationData(data, type);
  // When the object cannot be made, the blocks are freed here and Attach(nullptr) gives an empty
  // pointer.
  if (!object) {
    LocalFree(data);
    LocalFree(type);
  }
  return ComPtr<NotificationData>::Attach(object);
}

NotificationData::~NotificationData() {
  LocalFree(data_);
  LocalFree(type_);
}

HRESULT NotificationData::AcquireData(BYTE** data, ULONG* size, PrintAsyncNotificationType** type) {
  if (FAILED(status_)) return status_;
  if (!data || !size || !type) return E_INVALIDARG;
  *data = data_;
  *size = size_;
  *type = type_;
  // The added reference keeps the blocks alive until the receiver calls ReleaseData.
  AddRef();
  return S_OK;
}

HRESULT NotificationData::ReleaseData() {
  const HRESULT status = status_;
  Release();
  return status;
}

}  // namespace kx
