/*
 * Builds a throwaway CUPS for tests under a fresh /tmp directory. The constructor checks for the
 * CUPS programs and root, then Install lays out the directory tree, links the system helpers, runs
 * scripts/install-cups into it and writes cups-files.conf. Start, which needs the files Install
 * wrote, forks cupsd on a free loopback port and polls until it answers. Client and WaitForJob
 * shell out through Capture against that port, and problem_ keeps the text of the failure that
 * stopped setup.
 */
#include "private_cups.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kx::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";

// A file that cannot be opened gives an empty string, so failure messages stay usable when cupsd
// never wrote its log.
std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A loopback port nobody listens on now.
int FreePort() {
  // Binding to port 0 lets the kernel pick a free port, read back by getsockname; 0 is returned
  // when any step fails.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

}  // namespace

Captured Capture(const std::string& command) {
  std::string output;
  // popen runs the command through the shell, and the appended 2>&1 puts stderr into the same pipe
  // as stdout.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "cannot run " + command};
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  const int raw = pclose(pipe);
  // pclose yields a wait status; a command ended by a signal reports -1, like one that could not
  // start.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

PrivateCups::PrivateCups(bool serve) {
  // The first program that is not executable is named in problem_, and setup stops there as a skip
  // rather than a failure.
  for (const char* program : {kCupsd, "/usr/sbin/cupsfilter", "/usr/sbin/lpadmin", "/usr/bin/lp",
                              "/usr/bin/lpstat", "/usr/bin/ipptool"})
    if (access(program, X_OK) != 0) {
      missing_ = true;
      problem_ = std::string(program) +
                 " is missing: install cups, cups-client and cups-ipp-utils "
                 "(scripts/setup-deps)";
      return;
    }
  if (geteuid() != 0) {
    missing_ = true;
    problem_ = "a private cupsd runs its filters as lp, which needs root";
    return;
  }
  std::string pattern = "/tmp/kxcups.XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, which is why the pattern lives in a writable
  // std::string.
  if (!mkdtemp(pattern.data())) {
    problem_ = "cannot make a directory under /tmp";
    return;
  }
  root_ = pattern;
  chmod(root_.c_str(), 0755);  // lp runs the filter and must reach the driver package
  // cupsd is only started when the install succeeded, since Start reads the cups-files.conf that
  // Install writes.
  if (Install() && serve) Start();
}

PrivateCups::~PrivateCups() {
  if (cupsd_ > 0) {
    kill(cupsd_, SIGTERM);
    int status = 0;
    // Polls every 50 ms; after 100 tries, about 5 s, SIGKILL is sent and polling continues until
    // the child is reaped.
    for (int tries = 0; waitpid(cupsd_, &status, WNOHANG) == 0; ++tries) {
      if (tries == 100) kill(cupsd_, SIGKILL);
      std::this_thread::sleep_for(50ms);
    }
  }
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing if removal fails.
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

bool PrivateCups::Install() {
  namespace fs = std::filesystem;
  // Whatever the umask: lp must reach the filter through bin/.
  for (const char* directory :
       {"conf", "bin", "spool", "spool/tmp", "cache", "state", "log", "out", "ppd"}) {
    fs::create_directories(root_ + "/" + directory);
    fs::permissions(root_ + "/" + directory, fs::perms(0755));
  }
  // cupsd starts its helpers through ServerBin/daemon; the only filter is the driver's.
  for (const char* part : {"daemon", "backend", "notifier", "monitor"})
    fs::create_symlink(std::string(kSystemServerBin) + "/" + part, root_ + "/bin/" + part);
  // KX_SOURCE_DIR and KX_BINARY_DIR are literals joined at compile time; each path is
  // single-quoted for the shell.
  const Captured installed =
      Capture("'" KX_SOURCE_DIR "/scripts/install-cups' --build '" KX_BINARY_DIR "' --prefix '" +
              root_ + "/kexley' --serverbin '" + root_ + "/bin' --mime-dir '" + root_ +
              "/conf' --ppd-dir '" + root_ + "/ppd'");
  if (installed.status != 0) {
    problem_ = "scripts/install-cups failed: " + installed.output;
    return false;
  }
  // The temporary stream is flushed and closed at the end of this statement, before Start hands
  // the file to cupsd.
  std::ofstream(FilesConf()) << "ServerBin " << root_ << "/bin\n"
                             << "DataDir /usr/share/cups\n"
                             << "RequestRoot " << root_ << "/spool\n"
                             << "TempDir " << root_ << "/spool/tmp\n"
                             << "CacheDir " << root_ << "/cache\n"
                             << "StateDir " << root_ << "/state\n"
                             << "ErrorLog " << root_ << "/log/error_log\n"
                             << "AccessLog " << root_ << "/log/access_log\n"
                             << "PageLog " << root_ << "/log/page_log\n"
                             << "FileDevice Yes\nSystemGroup root\nUser lp\nGroup lp\n";
  return true;
}

bool PrivateCups::Start() {
  port_ = FreePort();
  std::ofstream(root_ + "/conf/cupsd.conf")
      << "LogLevel debug\nListen 127.0.0.1:" << port_ << "\nListen " << root_
      << "/state/cups.sock\nBrowsing No\nWebInterface No\n"
      << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  const std::string conf = root_ + "/conf/cupsd.conf";
  const std::string files = FilesConf();
  const std::string log = root_ + "/log/stdout";
  const pid_t parent = getpid();
  cupsd_ = fork();
  if (cupsd_ == 0) {
    // The child asks for SIGTERM when its parent dies; if the parent died before prctl took
    // effect, getppid no longer matches and the child exits.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    // stdout truncates the log and stderr appends to it, so both streams end up in one file.
    if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(1);
    // -f keeps cupsd in the foreground, so this pid is cupsd itself and waitpid sees it stop.
    execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
    _exit(127);
  }
  if (cupsd_ < 0) {
    problem_ = "cannot start cupsd";
    return false;
  }
  // 200 tries at 50 ms each is the 10 s named below, plus the time each lpstat takes.
  for (int tries = 0; tries < 200; ++tries) {
    int status = 0;
    if (waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
      // The child is already reaped, so -1 keeps the destructor from signalling that pid.
      cupsd_ = -1;
      problem_ = "cupsd stopped at once: " + ReadText(log) + Log();
      return false;
    }
    if (Capture("lpstat " + HostOption() + " -r").status == 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  problem_ = "cupsd did not answer within 10 s: " + Log();
  return false;
}

Captured PrivateCups::Client(const std::string& program, const std::string& arguments) const {
  Captured result;
  for (int tries = 0; tries < 20; ++tries) {
    result = Capture(program + " " + HostOption() + " " + arguments);
    // Only connection failures are retried, 20 times at 250 ms; any other failure is returned at
    // once.
    if (result.status == 0 || result.output.find("Unable to connect") == std::string::npos) break;
    std::this_thread::sleep_for(250ms);
  }
  return result;
}

std::string PrivateCups::WaitForJob(int id) const {
  const std::string command =
      "ipptool -tv " + Uri("/jobs/" + std::to_string(id)) + " get-job-attributes.test";
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string output = Capture(command).output;
    const std::size_t at = output.find("job-state (enum) = ");
    if (at != std::string::npos) {
      // 19 is the length of "job-state (enum) = "; for "job-state (enum) = completed\n" this gives
      // "completed".
      const std::string state = output.substr(at + 19, output.find('\n', at) - at - 19);
      if (state == "completed" || state == "aborted" || state == "canceled" ||
          state == "processing-stopped")
        return state;
    }
    // Other states, such as pending or processing, are polled again every 100 ms until 120 s pass.
    std::this_thread::sleep_for(100ms);
  }
  return "timeout";
}

std::string PrivateCups::Log() const { return ReadText(root_ + "/log/error_log"); }

}  // namespace kx::test
