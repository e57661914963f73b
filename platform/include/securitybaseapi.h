// Security services: the user a thread runs for. A token is the kx::UserToken the pipeline
// hands the filters ("UserSecurityToken"); impersonating it makes that user the thread's user
// for GetUserNameW until RevertToSelf. No privileges change: the process keeps its own.
#pragma once

#include "windef.h"

inline constexpr DWORD UNLEN = 256;  // longest user name, without the terminator

extern "C" {
// The calling thread acts for the token's user. ERROR_INVALID_HANDLE for a null token.
BOOL ImpersonateLoggedOnUser(HANDLE hToken);
// Ends the calling thread's impersonation; TRUE also when there was none.
BOOL RevertToSelf();
// The name of the thread's user (the impersonated one, else the process's), terminated.
// *pcbBuffer is in characters and includes the terminator, on success and when the buffer is
// too small (ERROR_INSUFFICIENT_BUFFER); ERROR_NONE_MAPPED when the user has no name.
BOOL GetUserNameW(LPWSTR lpBuffer, DWORD* pcbBuffer);
}
