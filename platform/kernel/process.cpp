// Processes over posix_spawn. Both handles of a process share one record of the child; the
// child is reaped by the first wait that sees it end, or, when every handle is closed while it
// still runs, by a thread that waits for it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file_path.h"
#include "kernel_object.h"
#include "kx/utf16.h"
#include "processthreadsapi.h"
#include "winbase.h"

// Every child is given this process's environment unchanged.
extern char** environ;

namespace kx {
namespace {

// One record per spawned child. waitpid reaps the child at most once, under mutex_, and the cached
// exit code then answers every later wait and query.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  ~ChildProcess() {
    // A child already reaped needs nothing more; one still running gets a detached thread that
    // waits for it, so it does not linger as a zombie.
    if (Reap(false)) return;
    const pid_t pid = pid_;
    try {
      std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::exception&) {
      // No thread to be had: the child stays a zombie until this process ends.
    }
  }

  DWORD Wait(DWORD milliseconds) {
    // Blocks in waitpid; a waitpid error gives WAIT_FAILED.
    if (milliseconds == INFINITE) return Reap(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A finite timeout polls every 2 ms, so an end is seen up to about 2 ms late; a timeout of 0
    // checks exactly once.
    for (;;) {
      if (Reap(false)) return WAIT_OBJECT_0;
      if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // STILL_ACTIVE until the child has ended and been reaped.
  DWORD ExitCode() { return Reap(false) ? exitCode_ : STILL_ACTIVE; }

 private:
  // True once the child has ended (and was reaped here).
  bool Reap(bool block) {
    std::lock_guard lock(mutex_);
    // Once ended, later calls return true without calling waitpid again, since the pid is no
    // longer this process's child.
    if (ended_) return true;
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, 0 means still running and -1 an error; both read as not ended.
    if (result != pid_) return false;
    ended_ = true;
    // A signal maps to 128 plus its number, so SIGKILL (9) gives 137; any other status gives 1.
    exitCode_ = WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
                : WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status))
                                      : 1u;
    return true;
  }

  const pid_t pid_;
  std::mutex mutex_;
  bool ended_ = false;
  DWORD exitCode_ = 0;
};

// The process and thread handles hold the same ChildProcess through shared_ptr, so it is
// destroyed, and a reaper thread possibly started, only when the last of them goes.
class ProcessObject final : public KernelObject {
 public:
  ProcessObject(std::shared_ptr<ChildProcess> child, bool process)
      : child(std::move(child)), isProcess(process) {}
  const std::shared_ptr<ChildProcess> child;
  const bool isProcess;  // else the process's (main) thread
};

// The words of a command line, split as the Windows C runtime splits them.
std::vector<std::string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::string> words;
  std::u16string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const WCHAR c = line[i];
    // Unquoted blanks end a word; a run of blanks adds nothing.
    if (!quoted && (c == u' ' || c == u'\t')) {
      if (inWord) words.push_back(Utf16ToUtf8(word));
      word.clear();
      inWord = false;
      continue;
    }
    // Even a bare pair of quotes makes a word: 'a "" b' gives three words, the middle one empty.
    inWord = true;
    if (c == u'\\') {
      std::size_t count = 0;
      while (i < line.size() && line[i] == u'\\') ++count, ++i;
      if (i < line.size() && line[i] == u'"') {
        // Before a quote, backslashes halve: 2n give n and toggle quoting, while 2n+1 give n and a
        // literal quote, so a\\\"b gives a\"b.
        word.append(count / 2, u'\\');
        if (count % 2) {
          word += u'"';
        } else {
          quoted = !quoted;
        }
      } else {
        word.append(count, u'\\');
        // Backslashes not before a quote stay as they are; stepping back lets the loop's ++i land
        // on the next character.
        --i;
      }
    } else if (c == u'"') {
      quoted = !quoted;
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(Utf16ToUtf8(word));
  return words;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace kx

extern "C" {

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    SECURITY_ATTRIBUTES* lpProcessAttributes,
                    SECURITY_ATTRIBUTES* lpThreadAttributes, BOOL /*bInheritHandles*/,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  using namespace kx;
  // Unsupported arguments are refused up front: attributes, creation flags, environment and
  // directory must all be absent or zero.
  if (!lpStartupInfo || !lpProcessInformation || lpProcessAttributes || lpThreadAttributes ||
      dwCreationFlags || lpEnvironment || lpCurrentDirectory ||
      (!lpApplicationName && !lpCommandLine))
    return Fail(ERROR_INVALID_PARAMETER);
  try {
    std::vector<std::string> words =
        lpCommandLine ? SplitCommandLine(lpCommandLine) : std::vector<std::string>();
    std::string program;
    if (lpApplicationName) {
      program = LinuxPath(lpApplicationName);
      // The application path becomes argv[0], ahead of every word of the command line.
      words.insert(words.begin(), program);
    } else {
      if (words.empty()) return Fail(ERROR_INVALID_PARAMETER);
      // Without an application name, the first word is both the program and argv[0].
      program = words.front();
    }
    if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::vector<char*> argv;
    // argv points into words, which must stay unchanged until the spawn returns.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn takes the application path as given; posix_spawnp searches PATH when the first
    // word has no slash.
    const int error =
        lpApplicationName
            ? posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
            : posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // ENOENT gives ERROR_FILE_NOT_FOUND; any other spawn error gives ERROR_ACCESS_DENIED.
    if (error != 0) return Fail(error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);

    auto child = std::make_shared<ChildProcess>(pid);
    lpProcessInformation->hProcess = RegisterHandle(std::make_unique<ProcessObject>(child, true));
    lpProcessInformation->hThread = RegisterHandle(std::make_unique<ProcessObject>(child, false));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    // There is no separate thread ID, so the pid serves as both.
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Either handle of a child can be waited on; any other kind of handle, such as a file, fails.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto* object = kx::HandleObject<kx::ProcessObject>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // The record outlives a CloseHandle from another thread while this one waits.
  const std::shared_ptr<kx::ChildProcess> child = object->child;
  return child->Wait(dwMilliseconds);
}

BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode) {
  auto* object = kx::HandleObject<kx::ProcessObject>(hProcess);
  // Only the process handle qualifies; the thread handle of the same child is refused.
  if (!object || !object->isProcess) return kx::Fail(ERROR_INVALID_HANDLE);
  if (!lpExitCode) return kx::Fail(ERROR_INVALID_PARAMETER);
  *lpExitCode = object->child->ExitCode();
  return TRUE;
}

}  // extern "C"
