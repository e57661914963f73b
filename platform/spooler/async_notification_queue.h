// What the spooler's notification channels delivered and no user has taken yet. Bounded: a job
// holds at most kMaxPerJob notifications of at most kMaxBytes each.
#pragma once

#include <deque>
#include <mutex>

#include "kx/async_ui_host.h"

namespace kx::spooler {

class AsyncNotificationQueue {
 public:
  static constexpr std::size_t kMaxPerJob = 16;
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  static AsyncNotificationQueue& Instance();

  // E_OUTOFMEMORY when the job already holds kMaxPerJob, E_INVALIDARG for too many bytes.
  HRESULT Post(AsyncNotification notification);
  std::vector<AsyncNotification> Take(DWORD jobId, std::u16string_view userName);

 private:
  std::mutex mutex_;
  std::deque<AsyncNotification> pending_;
};

}  // namespace kx::spooler
