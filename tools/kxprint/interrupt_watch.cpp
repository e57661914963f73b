/*
 * Turns SIGINT and SIGTERM into a cancelled spooler job. The constructor blocks both signals and
 * starts a thread that takes them with sigwait. JobStarted tells that thread which job to cancel,
 * under the shared mutex.
 */
#include "interrupt_watch.h"

#include <signal.h>

#include "winspool.h"

namespace kx::kxprint {

InterruptWatch::InterruptWatch() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);  // how a print server cancels a job
  // The mask is set before the thread starts, so the thread inherits it; sigwait needs the signals
  // blocked.
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  thread_ = std::thread([this] { Watch(); });
}

InterruptWatch::~InterruptWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes the sigwait in Watch; stopping_ is already set, so Watch returns instead of cancelling.
  pthread_kill(thread_.native_handle(), SIGINT);
  thread_.join();
  // A Ctrl-C that came after the watch stopped is not lost: it ends the program as usual.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void InterruptWatch::Watch() {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0) continue;
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    interrupted_ = true;
    CancelJob();
  }
}

void InterruptWatch::JobStarted(const std::u16string& printerName, ULONG jobId) {
  std::lock_guard lock(mutex_);
  printerName_ = printerName;
  jobId_ = jobId;
  if (interrupted_) CancelJob();
}

bool InterruptWatch::Interrupted() const {
  std::lock_guard lock(mutex_);
  return interrupted_;
}

void InterruptWatch::CancelJob() {
  // jobId_ stays 0 until JobStarted, so a signal before the job only sets interrupted_, and
  // JobStarted then cancels the job.
  if (jobId_ != 0) CancelSpoolerJob(printerName_, jobId_);
}

void CancelSpoolerJob(const std::u16string& printerName, ULONG jobId) {
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return;
  SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
  ClosePrinter(printer);
}

}  // namespace kx::kxprint
