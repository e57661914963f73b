// OutputFile: a file that appears under its name only when the job that writes it succeeded.
// The job writes a temporary file; Commit puts it in place, and destruction without Commit
// removes it.
//
// A symbolic link is written through: its target gets the output. A regular file (or a name
// not yet taken) is replaced by renaming the temporary file, made beside it, over it. A
// character device or a FIFO (/dev/null, a pipe) is written to as it is, at Commit: never
// renamed over. Anything else (a directory, a block device, a socket) is refused.
#pragma once

#include <string>

namespace kx::pipeline {

class OutputFile {
 public:
  // Creates the temporary file; throws xps::PackageError naming the output.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }
  // Throws xps::PackageError when the output cannot be put in place.
  void Commit();

 private:
  void CopyIntoTarget() const;

  std::string path_;    // as the user named it, for messages
  std::string target_;  // where the output goes: the path with its links followed
  std::string temporary_;
  bool stream_ = false;  // a device or FIFO, written to in place
  bool committed_ = false;
};

}  // namespace kx::pipeline
