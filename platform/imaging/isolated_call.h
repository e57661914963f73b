// RunIsolated: runs work in a child process, for libraries that abort or hang on damaged data
// (jxrlib asserts on it). The child's crash, hang or failure only fails the call; it passes
// results back through shared memory (SharedBuffer) and prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kx::imaging {

// Anonymous memory shared with the children forked while it lives.
class SharedBuffer {
 public:
  explicit SharedBuffer(std::size_t size);
  ~SharedBuffer();
  SharedBuffer(const SharedBuffer&) = delete;
  SharedBuffer& operator=(const SharedBuffer&) = delete;

  // Null when the mapping failed.
  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::uint8_t* data_;
  std::size_t size_;
};

// True when work returned true in the child within the time limit (0: the process's limit).
bool RunIsolated(const std::function<bool()>& work, int timeLimitSeconds = 0);

// The process's limit for children, 60 seconds unless set (a fuzzer sets less than its own).
void SetIsolatedCallTimeLimit(int seconds);

}  // namespace kx::imaging
