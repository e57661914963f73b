/*
 * Runs work in a forked child and polls for its exit with a growing sleep, killing it at the
 * deadline. SharedBuffer maps anonymous shared memory, so a buffer made before the fork carries
 * the child's writes back to the parent.
 */
#include "isolated_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kx::imaging {

SharedBuffer::SharedBuffer(std::size_t size) : data_(nullptr), size_(size) {
  // A zero size maps one byte, since mmap does not take a zero length; the destructor unmaps that
  // same length.
  void* mapping =
      mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapping != MAP_FAILED) data_ = static_cast<std::uint8_t*>(mapping);
}

SharedBuffer::~SharedBuffer() {
  if (data_) munmap(data_, size_ ? size_ : 1);
}

namespace {
std::atomic<int> gTimeLimit{60};
}  // namespace

void SetIsolatedCallTimeLimit(int seconds) { gTimeLimit = seconds > 0 ? seconds : 60; }

bool RunIsolated(const std::function<bool()>& work, int timeLimitSeconds) {
  if (timeLimitSeconds <= 0) timeLimitSeconds = gTimeLimit;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The library's messages go nowhere; the child leaves without running exit handlers.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    bool done = false;
    try {
      done = work();
    } catch (...) {
    }
    // _exit skips atexit handlers and the flushing of stdio buffers inherited from the parent.
    // Status 0 means work returned true.
    _exit(done ? 0 : 1);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(pause);
    // The interval doubles from 50 µs while under 5 ms: 50, 100, … 3200, 6400 µs, then stays
    // there.
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
}

}  // namespace kx::imaging
