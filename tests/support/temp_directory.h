// TempDirectory: a fresh directory for one test, removed with everything in it at the end.
// While it lives TMPDIR names it, or a subdirectory of it, so that the temporary files the code
// under test makes can be watched.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kx::test {

class TempDirectory {
 public:
  // tmpSubdirectory: made inside and named by TMPDIR; empty: TMPDIR names the directory itself.
  explicit TempDirectory(const std::string& tmpSubdirectory = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxtestXXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    tmpDir_ = tmpSubdirectory.empty() ? path_ : path_ / tmpSubdirectory;
    std::filesystem::create_directories(tmpDir_);
    if (const char* old = std::getenv("TMPDIR")) oldTmpDir_ = old;
    setenv("TMPDIR", tmpDir_.c_str(), 1);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    if (oldTmpDir_)
      setenv("TMPDIR", oldTmpDir_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& TmpDir() const { return tmpDir_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path tmpDir_;
  std::optional<std::string> oldTmpDir_;
};

}  // namespace kx::test
