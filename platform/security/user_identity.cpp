// The thread's user: the impersonated token's, else the process's effective user, named
// through the password database.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "kx/user_token.h"
#include "kx/utf16.h"
#include "securitybaseapi.h"
#include "winbase.h"

namespace {

// Error set by GetUserNameW when the uid has no password-database entry or the lookup fails.
constexpr DWORD kErrorNoneMapped = 1332;  // ERROR_NONE_MAPPED

// Per-thread override set by ImpersonateLoggedOnUser and cleared by RevertToSelf; while it is
// empty, names come from the effective uid, and one thread's impersonation never changes
// another's.
thread_local std::optional<uid_t> impersonated;

std::optional<std::string> NameOf(uid_t uid) {
  // sysconf may report no limit (-1), so 1024 bytes is the fallback; on ERANGE the buffer doubles
  // up to 1 MiB, e.g. 1024, 2048, …, 1048576, and a further ERANGE after that yields nullopt.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A uid with no entry returns 0 with found null, which also gives nullopt.
    if (error != 0 || !found || !found->pw_name) return std::nullopt;
    return std::string(found->pw_name);
  }
}

}  // namespace

extern "C" {

BOOL ImpersonateLoggedOnUser(HANDLE hToken) {
  if (!hToken) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  impersonated = kx::UserToken::FromHandle(hToken)->uid;
  return TRUE;
}

BOOL RevertToSelf() {
  impersonated.reset();
  return TRUE;
}

BOOL GetUserNameW(LPWSTR lpBuffer, DWORD* pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::string> name = NameOf(impersonated.value_or(geteuid()));
  if (!name) {
    SetLastError(kErrorNoneMapped);
    return FALSE;
  }
  const std::u16string wide = kx::Utf8ToUtf16(*name);
  // Counts WCHARs including the terminator, e.g. "alice" needs 6; a null buffer or a smaller count
  // gets this value back with ERROR_INSUFFICIENT_BUFFER.
  const DWORD needed = static_cast<DWORD>(wide.size() + 1);
  if (!lpBuffer || *pcbBuffer < needed) {
    *pcbBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(wide.begin(), wide.end(), lpBuffer);
  lpBuffer[wide.size()] = u'\0';
  *pcbBuffer = needed;
  return TRUE;
}
}
