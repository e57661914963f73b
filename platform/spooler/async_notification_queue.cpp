/*
 * Process-wide, mutex-guarded store of pending notifications in arrival order: Post appends after
 * the size and per-job checks, and Take removes the ones a given user may see for one job.
 */
#include "async_notification_queue.h"

#include <algorithm>

namespace kx::spooler {

AsyncNotificationQueue& AsyncNotificationQueue::Instance() {
  static AsyncNotificationQueue queue;
  return queue;
}

HRESULT AsyncNotificationQueue::Post(AsyncNotification notification) {
  if (notification.data.size() > kMaxBytes) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  const auto held = std::count_if(pending_.begin(), pending_.end(), [&](const auto& pending) {
    return pending.jobId == notification.jobId;
  });
  if (static_cast<std::size_t>(held) >= kMaxPerJob) return E_OUTOFMEMORY;
  pending_.push_back(std::move(notification));
  return S_OK;
}

std::vector<AsyncNotification> AsyncNotificationQueue::Take(DWORD jobId,
                                                            std::u16string_view userName) {
  std::vector<AsyncNotification> taken;
  std::lock_guard lock(mutex_);
  // Matching entries move to the back in arrival order; kAllUsers entries go to any caller, e.g.
  // Take(1, alice) over [job 1 per-user for bob, job 1 all users] takes only the second.
  const auto kept = std::stable_partition(pending_.begin(), pending_.end(), [&](const auto& n) {
    return n.jobId != jobId || (n.filter == kPerUser && n.userName != userName);
  });
  std::move(kept, pending_.end(), std::back_inserter(taken));
  pending_.erase(kept, pending_.end());
  return taken;
}

}  // namespace kx::spooler
