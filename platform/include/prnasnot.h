// The print spooler's asynchronous notifications: a component that runs for a job (a print
// filter) opens a channel for that job and sends notifications on it; the spooler delivers them
// to the job's user (per-user filter) or to every user. Notifications of the asynchronous print
// UI type carry an asyncPrintUIRequest, which the spooler's UI host carries out on the user's
// desktop. Methods are in the platform's order.
#pragma once

#include "objidl.h"

using PrintAsyncNotificationType = GUID;

enum PrintAsyncNotifyUserFilter : DWORD {
  kPerUser = 0,
  kAllUsers = 1,
};

enum PrintAsyncNotifyConversationStyle : DWORD {
  kBiDirectional = 0,
  kUniDirectional = 1,
};

struct IPrintAsyncNotifyDataObject : IUnknown {
  // The notification's bytes, their size and its type; valid until ReleaseData.
  virtual HRESULT STDMETHODCALLTYPE AcquireData(BYTE** ppNotificationData, ULONG* pSize,
                                                PrintAsyncNotificationType** ppSchema) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseData() = 0;

 protected:
  ~IPrintAsyncNotifyDataObject() = default;
};
KX_DEFINE_IID(IPrintAsyncNotifyDataObject, IUnknown, "77CF513E-5D49-4789-9F30-D0822B335C0D");

struct IPrintAsyncNotifyChannel : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SendNotification(IPrintAsyncNotifyDataObject* pData) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseChannel(IPrintAsyncNotifyDataObject* pData) = 0;

 protected:
  ~IPrintAsyncNotifyChannel() = default;
};
KX_DEFINE_IID(IPrintAsyncNotifyChannel, IUnknown, "4A5031B1-1F3F-4DB0-A462-4530ED8B0451");

struct IPrintAsyncNotifyCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE OnEventNotify(IPrintAsyncNotifyChannel* pChannel,
                                                  IPrintAsyncNotifyDataObject* pData) = 0;
  virtual HRESULT STDMETHODCALLTYPE ChannelClosed(IPrintAsyncNotifyChannel* pChannel,
                                                  IPrintAsyncNotifyDataObject* pData) = 0;

 protected:
  ~IPrintAsyncNotifyCallback() = default;
};
KX_DEFINE_IID(IPrintAsyncNotifyCallback, IUnknown, "7DEF34C1-9D92-4C99-B3B3-DB94A9D4191B");

struct IPrintAsyncNotify : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreatePrintAsyncNotifyChannel(
      DWORD dwJobId, PrintAsyncNotificationType* pSchema, PrintAsyncNotifyUserFilter filter,
      PrintAsyncNotifyConversationStyle directionality, IPrintAsyncNotifyCallback* pCallback,
      IPrintAsyncNotifyChannel** ppIAsynchNotification) = 0;

 protected:
  ~IPrintAsyncNotify() = default;
};
KX_DEFINE_IID(IPrintAsyncNotify, IUnknown, "532818F7-921B-4FB2-BFF8-2F4FD52EBEBF");
