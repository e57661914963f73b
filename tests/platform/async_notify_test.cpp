// The in-process spooler's notification channels and its UI host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kx/async_ui_host.h"
#include "kx/com_object.h"
#include "kx/spooler_control.h"
#include "windows.h"

namespace kx {
namespace {

// The printer registered in SetUp and removed in TearDown.
constexpr char16_t kPrinter[] = u"Kexley Notify Test";
// A notification type other than kAsyncUiRequestType, used for mismatched data and for a separate
// channel.
constexpr PrintAsyncNotificationType kOtherType = MakeGuid("0E2A6A8E-1D1C-4F0B-9C55-3A1F1B1C0D01");

// Builds an asyncPrintUIRequest document with one customUI element carrying the module, entry
// point and command text. ns lets a test replace the default namespace.
std::u16string Request(
    std::u16string_view dll, std::u16string_view entry, std::u16string_view command,
    std::u16string_view ns = u"http://schemas.microsoft.com/2003/print/asyncui/v1/request") {
  return u"<?xml version=\"1.0\" ?><asyncPrintUIRequest xmlns=\"" + std::u16string(ns) +
         u"\" xmlns:myco=\"http://example.com/myco\"><v1><requestOpen><customUI dll=\"" +
         std::u16string(dll) + u"\" entrypoint=\"" + std::u16string(entry) + u"\" bidi=\"false\">" +
         std::u16string(command) + u"</customUI></requestOpen></v1></asyncPrintUIRequest>";
}

// A data object holding one text, counting AcquireData and ReleaseData.
class TextData final : public ComObject<IPrintAsyncNotifyDataObject> {
 public:
  // Stores the text's UTF-16 code units as bytes, including the terminating NUL. u"second"
  // therefore holds 14 bytes, the same as sizeof(u"second").
  TextData(std::u16string text, PrintAsyncNotificationType type)
      : bytes_(reinterpret_cast<const BYTE*>(text.c_str()),
               reinterpret_cast<const BYTE*>(text.c_str() + text.size() + 1)),
        type_(type) {}
  // Hands out pointers into the object's own storage. The counters let Send check that every
  // acquire was matched by a release.
  HRESULT STDMETHODCALLTYPE AcquireData(BYTE** data, ULONG* size,
                                        PrintAsyncNotificationType** type) override {
    ++acquired;
    *data = bytes_.data();
    *size = static_cast<ULONG>(bytes_.size());
    *type = &type_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReleaseData() override {
    ++released;
    return S_OK;
  }
  int acquired = 0;
  int released = 0;

 private:
  std::basic_string<BYTE> bytes_;
  PrintAsyncNotificationType type_;
};

// A callback that ignores every event. Creating a channel needs a non-null callback.
class NoCallback final : public ComObject<IPrintAsyncNotifyCallback> {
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

class AsyncNotifyTest : public ::testing::Test {
 protected:
  // Each test registers the printer, adds one job owned by alice, and creates the notification
  // object for that printer.
  void SetUp() override {
    ASSERT_EQ(RegisterPrinter({kPrinter, u"Kexley Inkjet", u""}), S_OK);
    ASSERT_EQ(AddPrintJob({kPrinter, u"doc", u"alice"}, &jobId), S_OK);
    ASSERT_EQ(CreateAsyncNotify(kPrinter, notify.ReleaseAndGetAddressOf()), S_OK);
  }
  // Takes any pending notifications for both users, so none are left over, then removes the
  // printer.
  void TearDown() override {
    TakeAsyncNotifications(jobId, u"alice");
    TakeAsyncNotifications(jobId, u"bob");
    RemovePrinter(kPrinter);
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
  // channel returned stays null.
  ComPtr<IPrintAsyncNotifyChannel> Open(PrintAsyncNotifyUserFilter filter,
                                        PrintAsyncNotificationType type = kAsyncUiRequestType) {
    ComPtr<IPrintAsyncNotifyChannel> channel;
    EXPECT_EQ(
        notify->CreatePrintAsyncNotifyChannel(jobId, &type, filter, kBiDirectional, callback.Get(),
                                              channel.ReleaseAndGetAddressOf()),
        S_OK);
    return channel;
  }
  // Checks that the channel released the data as many times as it acquired it, whether or not
  // sending succeeded.
  HRESULT Send(IPrintAsyncNotifyChannel* channel, std::u16string text,
               PrintAsyncNotificationType type = kAsyncUiRequestType) {
    auto data = MakeComObject<TextData>(std::move(text), type);
    const HRESULT hr = channel->SendNotification(data.Get());
    EXPECT_EQ(data->acquired, data->released);
    return hr;
  }

  DWORD jobId = 0;
  ComPtr<IPrintAsyncNotify> notify;
  ComPtr<NoCallback> callback = MakeComObject<NoCallback>();
};

// alice owns the job. bob, taking first, sees only the all-users "second", 14 bytes with its NUL.
// alice then gets the two per-user texts in send order, and a further take is empty.
TEST_F(AsyncNotifyTest, PerUserNotificationsReachOnlyTheJobsUserInOrder) {
  auto perUser = Open(kPerUser);
  auto everyone = Open(kAllUsers);
  ASSERT_EQ(Send(perUser.Get(), u"first"), S_OK);
  ASSERT_EQ(Send(everyone.Get(), u"second"), S_OK);
  ASSERT_EQ(Send(perUser.Get(), u"third"), S_OK);

  const auto forBob = TakeAsyncNotifications(jobId, u"bob");
  ASSERT_EQ(forBob.size(), 1u);
  EXPECT_EQ(forBob[0].data.size(), sizeof(u"second"));

  const auto forAlice = TakeAsyncNotifications(jobId, u"alice");
  ASSERT_EQ(forAlice.size(), 2u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(forAlice[0].data.data())), u"first");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(forAlice[1].data.data())), u"third");
  EXPECT_EQ(forAlice[0].userName, u"alice");
  EXPECT_EQ(forAlice[0].printerName, kPrinter);
  EXPECT_TRUE(TakeAsyncNotifications(jobId, u"alice").empty());
}

// A null channel out-pointer gives E_POINTER, and a null type or callback gives E_INVALIDARG. An
// unknown job gives ERROR_INVALID_PARAMETER and leaves the channel null. An unknown printer gives
// ERROR_INVALID_PRINTER_NAME.
TEST_F(AsyncNotifyTest, RefusesBadChannelsAndNotifications) {
  PrintAsyncNotificationType type = kAsyncUiRequestType;
  ComPtr<IPrintAsyncNotifyChannel> channel;
  EXPECT_EQ(notify->CreatePrintAsyncNotifyChannel(jobId, &type, kPerUser, kBiDirectional,
                                                  callback.Get(), nullptr),
            E_POINTER);
  EXPECT_EQ(notify->CreatePrintAsyncNotifyChannel(jobId, nullptr, kPerUser, kBiDirectional,
                                                  callback.Get(), channel.ReleaseAndGetAddressOf()),
            E_INVALIDARG);
  EXPECT_EQ(notify->CreatePrintAsyncNotifyChannel(jobId, &type, kPerUser, kBiDirectional, nullptr,
                                                  channel.ReleaseAndGetAddressOf()),
            E_INVALIDARG);
  EXPECT_EQ(notify->CreatePrintAsyncNotifyChannel(jobId + 1000, &type, kPerUser, kBiDirectional,
                                                  callback.Get(), channel.ReleaseAndGetAddressOf()),
            HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(channel);
  ComPtr<IPrintAsyncNotify> unknown;
  EXPECT_EQ(CreateAsyncNotify(u"No Such Printer", unknown.ReleaseAndGetAddressOf()),
            HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME));

  auto open = Open(kPerUser);
  // Data whose type differs from the channel's type is refused.
  EXPECT_EQ(Send(open.Get(), u"wrong type", kOtherType), E_INVALIDARG);
  EXPECT_EQ(open->SendNotification(nullptr), E_INVALIDARG);
  // The first close succeeds. Afterwards, sending and closing again both give
  // ERROR_INVALID_HANDLE, and nothing refused reaches alice.
  EXPECT_EQ(open->CloseChannel(nullptr), S_OK);
  EXPECT_EQ(Send(open.Get(), u"after close"), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
  EXPECT_EQ(open->CloseChannel(nullptr), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(TakeAsyncNotifications(jobId, u"alice").empty());
}

// Refused documents: another namespace, a requestOpen without customUI, a different root element,
// unfinished XML, and empty text.
TEST(ParseAsyncUiRequestTest, ReadsTheCustomUiAndRefusesOtherDocuments) {
  AsyncUiRequest request;
  ASSERT_EQ(ParseAsyncUiRequest(
                Request(u"KXRIP.DLL", u"StartManualDuplex", u"7 dup.exe /tmp/kx12.tmp"), &request),
            S_OK);
  EXPECT_EQ(request.dll, u"KXRIP.DLL");
  EXPECT_EQ(request.entryPoint, "StartManualDuplex");
  EXPECT_EQ(request.commandText, u"7 dup.exe /tmp/kx12.tmp");
  EXPECT_FALSE(request.bidi);

  const std::u16string refused[] = {
      Request(u"KXRIP.DLL", u"Start", u"x", u"http://example.com/other"),
      u"<?xml version=\"1.0\" ?><asyncPrintUIRequest xmlns=\"http://schemas.microsoft.com/2003/"
      u"print/asyncui/v1/request\"><v1><requestOpen/></v1></asyncPrintUIRequest>",
      u"<?xml version=\"1.0\" ?><other xmlns=\"http://schemas.microsoft.com/2003/print/asyncui/"
      u"v1/request\"/>",
      u"<asyncPrintUIRequest",
      u"",
  };
  for (const auto& text : refused) EXPECT_EQ(ParseAsyncUiRequest(text, &request), E_INVALIDARG);
}

// Five notifications go to the UI-request channel and one to a channel of kOtherType. alice gets
// five outcomes in send order: the Echo result, E_ACCESSDENIED for a path with .. and for an
// absolute path, ERROR_PROC_NOT_FOUND for a missing entry point, and E_INVALIDARG for text that is
// no request. The kOtherType notification gives no outcome.
TEST_F(AsyncNotifyTest, UiHostCallsTheEntryPointOfModulesInItsDirectoryOnly) {
  auto channel = Open(kPerUser);
  ASSERT_EQ(Send(channel.Get(), Request(u"KXUITEST.DLL", u"Echo", u"7 dup.exe /tmp/kx12.tmp")),
            S_OK);
  ASSERT_EQ(Send(channel.Get(), Request(u"..\\KXUITEST.DLL", u"Echo", u"x")), S_OK);
  ASSERT_EQ(Send(channel.Get(), Request(u"/lib/KXUITEST.DLL", u"Echo", u"x")), S_OK);
  ASSERT_EQ(Send(channel.Get(), Request(u"KXUITEST.DLL", u"Missing", u"x")), S_OK);
  ASSERT_EQ(Send(channel.Get(), u"not a request"), S_OK);
  auto other = Open(kPerUser, kOtherType);
  ASSERT_EQ(Send(other.Get(), Request(u"KXUITEST.DLL", u"Echo", u"x"), kOtherType), S_OK);

  // u"" placed before KX_UI_MODULE_DIR makes the joined literal a UTF-16 string.
  EXPECT_TRUE(RunAsyncUiRequests(jobId, u"bob", u"" KX_UI_MODULE_DIR).empty());
  const auto outcomes = RunAsyncUiRequests(jobId, u"alice", u"" KX_UI_MODULE_DIR);
  ASSERT_EQ(outcomes.size(), 5u);
  EXPECT_EQ(outcomes[0].hr, S_OK);
  EXPECT_EQ(outcomes[0].result, u"got:7 dup.exe /tmp/kx12.tmp");
  EXPECT_EQ(outcomes[1].hr, E_ACCESSDENIED);
  EXPECT_EQ(outcomes[2].hr, E_ACCESSDENIED);
  EXPECT_EQ(outcomes[3].hr, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(outcomes[4].hr, E_INVALIDARG);
}

}  // namespace
}  // namespace kx
