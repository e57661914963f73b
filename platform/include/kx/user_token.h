// UserToken: the security token of the user a job is printed for, which the pipeline hands the
// filters as "UserSecurityToken". Its handle is the token's address and stays valid while the
// owner (the job) keeps the token. Made on any thread; never changed after.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include "windef.h"

namespace kx {

struct UserToken {
  uid_t uid = ::getuid();  // the user running the job

  HANDLE Handle() { return this; }
  static UserToken* FromHandle(HANDLE handle) { return static_cast<UserToken*>(handle); }
};

}  // namespace kx
