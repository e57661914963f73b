// A CUPS of the tests' own: the driver installed by scripts/install-cups into a fresh directory
// that is CUPS' ServerRoot, ServerBin, spool, cache, state and log at once, and optionally a
// cupsd on a free loopback port serving it. Nothing of the system's CUPS is used or touched but
// its programs and DataDir. cupsd is stopped and the directory removed on destruction; should
// the test program die first, cupsd gets SIGTERM from the kernel.
#pragma once

#include <sys/types.h>

#include <string>

namespace kx::test {

// A shell command's exit status (-1 when it did not exit) and its output, both streams.
struct Captured {
  int status;
  std::string output;
};
Captured Capture(const std::string& command);

class PrivateCups {
 public:
  // Installs the driver; with `serve`, starts cupsd. Check Problem() before use.
  explicit PrivateCups(bool serve);
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Why the CUPS cannot be used; empty when it can.
  const std::string& Problem() const { return problem_; }
  // Set when the system lacks CUPS (or is not root): a reason to skip, not to fail.
  bool Missing() const { return missing_; }

  const std::string& Root() const { return root_; }
  std::string FilesConf() const { return root_ + "/conf/cups-files.conf"; }
  std::string Ppd() const { return root_ + "/ppd/kexley.ppd"; }
  // "-h 127.0.0.1:PORT" for lp, lpadmin and lpstat.
  std::string HostOption() const { return "-h 127.0.0.1:" + std::to_string(port_); }
  // Runs a CUPS client program (lp, lpadmin) on the server with these arguments; tries again
  // for a few seconds while it cannot connect (a busy machine may keep cupsd from accepting).
  Captured Client(const std::string& program, const std::string& arguments) const;
  std::string Uri(const std::string& path) const {
    return "ipp://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The end of job `id`: its job-state keyword once completed, aborted, canceled or
  // processing-stopped, or "timeout".
  std::string WaitForJob(int id) const;
  // cupsd's log, for failure messages.
  std::string Log() const;

 private:
  bool Install();
  bool Start();

  std::string root_;
  std::string problem_;
  bool missing_ = false;
  int port_ = 0;
  pid_t cupsd_ = -1;
};

}  // namespace kx::test
