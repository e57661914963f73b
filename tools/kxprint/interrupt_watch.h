// InterruptWatch: Ctrl-C (SIGINT), or SIGTERM as a print server sends it, during a job cancels
// it as a spooler would: the job is marked as being deleted (SetJobW with JOB_CONTROL_DELETE),
// so the rip filter stops at its next check and the job fails, leaving no output. The signal is
// taken by a thread of its own (sigwait), since nothing the spooler does is safe in a signal
// handler.
//
// Made on the main thread before any other thread starts, so that every thread the job starts
// inherits both signals blocked; destroyed after the job.
#pragma once

#include <pthread.h>

#include <mutex>
#include <string>
#include <thread>

#include "windef.h"

namespace kx::kxprint {

class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The job to cancel on Ctrl-C; one that came before is cancelled at once.
  void JobStarted(const std::u16string& printerName, ULONG jobId);
  bool Interrupted() const;

 private:
  void Watch();
  void CancelJob();  // with mutex_ held

  sigset_t signals_;
  sigset_t previous_;
  mutable std::mutex mutex_;
  bool interrupted_ = false;
  bool stopping_ = false;
  std::u16string printerName_;
  ULONG jobId_ = 0;
  std::thread thread_;
};

// Cancels a job as the spooler's user would: marked as being deleted (JOB_CONTROL_DELETE), so
// the rip filter stops at its next check and the job fails.
void CancelSpoolerJob(const std::u16string& printerName, ULONG jobId);

}  // namespace kx::kxprint
