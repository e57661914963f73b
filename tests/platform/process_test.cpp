// Processes over posix_spawn, and file security descriptors as permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kx/utf16.h"
#include "processthreadsapi.h"
#include "securitybaseapi.h"
#include "winbase.h"

namespace {

namespace fs = std::filesystem;

// Holds the outcome of one CreateProcessW call. ok is its return value, error is the GetLastError
// code taken right after a failure before other calls can change it, and info holds the handles
// and ids on success.
struct Started {
  BOOL ok = FALSE;
  DWORD error = 0;
  PROCESS_INFORMATION info{};
};

// commandLine is taken by value because CreateProcessW needs a writable buffer. data() of the
// local copy provides one and leaves the caller's string untouched.
Started Start(const char16_t* program, std::u16string commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  Started started;
  started.ok = CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &started.info);
  if (!started.ok) started.error = GetLastError();
  return started;
}

// Waits without limit for the process, checks without waiting that the thread handle is signalled
// too, reads the exit code and closes both handles. The info must not be waited on afterwards.
DWORD ExitCodeAfterWait(const PROCESS_INFORMATION& info) {
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_TRUE(CloseHandle(info.hThread));
  return code;
}

TEST(CreateProcessWTest, RunsTheProgramWithTheCommandLinesWordsAndReportsItsExit) {
  const std::string out = ::testing::TempDir() + "kx-process-args";
  // With a program given, every word reaches sh as an argument. The words are -c, the quoted
  // script (its escaped quotes become plain quotes around $@), zero, "two words", back\\slash (the
  // backslashes stay because no quote follows them), quote"d (a backslash before a quote yields
  // the quote) and an empty word from "". sh takes zero as $0, so printf writes only the last four
  // words, each followed by |, and the script exits 7.
  std::u16string line =
      kx::Utf8ToUtf16("-c \"printf '%s|' \\\"$@\\\" > '" + out +
                      "'; exit 7\" zero \"two words\" back\\\\slash quote\\\"d \"\"");
  const Started started = Start(u"/bin/sh", line);
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_EQ(ExitCodeAfterWait(started.info), 7u);
  std::ifstream file(out);
  std::stringstream args;
  args << file.rdbuf();
  EXPECT_EQ(args.str(), "two words|back\\\\slash|quote\"d||");
  fs::remove(out);

  // Without an application name the first word is the program, found on PATH.
  const Started searched = Start(nullptr, u"sh -c \"exit 3\"");
  ASSERT_TRUE(searched.ok);
  EXPECT_EQ(ExitCodeAfterWait(searched.info), 3u);
}

TEST(CreateProcessWTest, WaitsWithATimeAndRefusesWhatItCannotStart) {
  const Started sleeper = Start(u"/bin/sh", u"-c \"sleep 0.3\"");
  ASSERT_TRUE(sleeper.ok);
  // A zero timeout on a running process returns WAIT_TIMEOUT at once and the exit code reads
  // STILL_ACTIVE. GetExitCodeProcess refuses a thread handle.
  EXPECT_EQ(WaitForSingleObject(sleeper.info.hProcess, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(sleeper.info.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_FALSE(GetExitCodeProcess(sleeper.info.hThread, &code));
  EXPECT_EQ(ExitCodeAfterWait(sleeper.info), 0u);
  // ExitCodeAfterWait has closed the handles, so waiting on the old value fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(WaitForSingleObject(sleeper.info.hProcess, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  const Started missing = Start(u"/no/such/program", u"1031 list");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, ERROR_FILE_NOT_FOUND);
  PROCESS_INFORMATION info{};
  std::u16string line = u"x";
  // A null STARTUPINFOW is refused with ERROR_INVALID_PARAMETER even though the program exists.
  EXPECT_FALSE(CreateProcessW(u"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CreateProcessWTest, AProcessWhoseHandlesAreClosedEarlyIsStillReaped) {
  const Started started = Start(u"/bin/sh", u"-c \"sleep 0.1\"");
  ASSERT_TRUE(started.ok);
  const pid_t pid = static_cast<pid_t>(started.info.dwProcessId);
  EXPECT_TRUE(CloseHandle(started.info.hThread));
  EXPECT_TRUE(CloseHandle(started.info.hProcess));
  // Reaped by the platform: the process disappears instead of staying a zombie.
  for (int i = 0; i < 200 && fs::exists("/proc/" + std::to_string(pid)); ++i) ::usleep(10000);
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

fs::perms Permissions(const std::string& path) {
  // Masking with perms::all compares only the nine rwx bits, not the set-id or sticky bits.
  return fs::status(path).permissions() & fs::perms::all;
}

TEST(SetFileSecurityWTest, AnEmptyDaclLeavesTheFileToItsOwnerAndANullOneToEveryone) {
  const std::string path = ::testing::TempDir() + "kx-security";
  std::ofstream(path) << "x";
  const std::u16string name = kx::Utf8ToUtf16(path);
  ACL acl{};
  // The ACL is sized for its header alone, so it holds no entries.
  ASSERT_TRUE(InitializeAcl(&acl, sizeof acl, ACL_REVISION));
  SECURITY_DESCRIPTOR descriptor{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));

  // A descriptor whose DACL was never set is refused as invalid.
  EXPECT_FALSE(SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);

  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
  ASSERT_TRUE(SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  // A null DACL gives read and write to owner, group and others, but no execute bit.
  EXPECT_EQ(Permissions(path), fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write |
                                   fs::perms::others_read | fs::perms::others_write);

  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE));
  ASSERT_TRUE(SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  EXPECT_EQ(Permissions(path), fs::perms::owner_read | fs::perms::owner_write);

  // An ACL that claims one entry is refused as not supported. A security information value other
  // than DACL_SECURITY_INFORMATION is an invalid parameter. The file is removed before the last
  // call so that call reports ERROR_FILE_NOT_FOUND.
  acl.AceCount = 1;
  EXPECT_FALSE(SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  acl.AceCount = 0;
  EXPECT_FALSE(SetFileSecurityW(name.c_str(), 0x1, &descriptor));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  fs::remove(path);
  EXPECT_FALSE(SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
