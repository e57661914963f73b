// The thread's user name, and impersonation of a job's user on one thread only.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "kx/user_token.h"
#include "kx/utf16.h"
#include "securitybaseapi.h"
#include "winbase.h"

namespace {

// Looks up the login name of a uid; an unknown uid gives the empty string, which the tests assert
// against.
std::u16string NameOf(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry ? kx::Utf8ToUtf16(entry->pw_name) : u"";
}

std::u16string ThreadUser() {
  WCHAR buffer[UNLEN + 1];
  DWORD size = UNLEN + 1;
  // On success size counts the terminator, hence size - 1 characters. Any failure yields a marker
  // that no real name equals.
  return GetUserNameW(buffer, &size) ? std::u16string(buffer, size - 1) : u"<failed>";
}

TEST(UserIdentity, NamesTheProcessUserAndReportsTheSizeItNeeds) {
  const std::u16string self = NameOf(geteuid());
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(ThreadUser(), self);
  WCHAR small[1];
  DWORD size = 1;
  EXPECT_FALSE(GetUserNameW(small, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The failed call still writes back the size it needs: the name length plus the terminator.
  EXPECT_EQ(size, self.size() + 1);
  EXPECT_FALSE(GetUserNameW(small, nullptr));
}

TEST(UserIdentity, ImpersonatesTheTokensUserOnTheCallingThreadUntilReverted) {
  kx::UserToken daemon{1};  // a user of every Debian system
  ASSERT_FALSE(NameOf(1).empty());
  ASSERT_TRUE(ImpersonateLoggedOnUser(&daemon));
  EXPECT_EQ(ThreadUser(), NameOf(1));
  std::u16string other;
  // Another thread still sees the process user, because impersonation applies only to the calling
  // thread.
  std::thread([&] { other = ThreadUser(); }).join();
  EXPECT_EQ(other, NameOf(geteuid()));
  EXPECT_TRUE(RevertToSelf());
  EXPECT_EQ(ThreadUser(), NameOf(geteuid()));

  EXPECT_FALSE(ImpersonateLoggedOnUser(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  kx::UserToken nobody{987654};  // no such user
  ASSERT_TRUE(ImpersonateLoggedOnUser(&nobody));
  // A token for a uid with no passwd entry can be impersonated, but the name lookup then fails.
  EXPECT_EQ(ThreadUser(), u"<failed>");
  RevertToSelf();
}

}  // namespace
