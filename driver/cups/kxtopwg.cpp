// kxtopwg: the driver as a CUPS filter. Called as "kxtopwg job-id user title copies options
// [file]" with XPS (or OpenXPS) in the file or on standard input; runs the driver's filter chain
// and writes PWG Raster on standard output. Messages go to standard error as cupsd reads them
// (ERROR:, INFO:, DEBUG:, PAGE:); exit status 0 when the pages were written, else 1. SIGTERM,
// as cupsd sends it to cancel a job, stops the job and writes nothing.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cups_options.h"
#include "interrupt_watch.h"
#include "kxprint_job.h"
#include "ppd_choices.h"
#include "spool_files.h"

namespace {

using namespace kx::kxtopwg;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr unsigned kMaxCopies = 9999;

// One line for cupsd: a message of several lines would leave all but the first unprefixed.
void Say(const char* prefix, std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s: kxtopwg: %s\n", prefix, text.c_str());
}

int Fail(const std::string& message) {
  Say("ERROR", message);
  return kFailed;
}

unsigned ParseCopies(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const unsigned copies = static_cast<unsigned>(std::stoul(text));
  return copies <= kMaxCopies ? copies : 0;
}

// kxprint's words for an option it refused start with "-O"; here the options came from CUPS.
std::string WithoutOptionFlag(std::string message) {
  for (const std::string_view flag : {"-O: ", "-O "})
    if (message.starts_with(flag)) return message.substr(flag.size());
  return message;
}

// The job's options: the queue's PPD defaults ($PPD), then argv[5]. Those the driver does not
// use are listed for the job's log.
FilterOptions JobOptions(const char* text) {
  PpdDefaults defaults;
  if (const char* ppd = std::getenv("PPD"); ppd && *ppd) {
    defaults = ReadPpdDefaults(ppd);
    if (!defaults.error.empty()) {
      FilterOptions failed;
      failed.error = std::move(defaults.error);
      return failed;
    }
  }
  FilterOptions options = CupsOptionsToIpp(text, defaults.choices);
  if (!options.ignored.empty()) {
    std::string list;
    for (const std::string& ignored : options.ignored) list += " " + ignored;
    Say("DEBUG", "options the driver does not use:" + list);
  }
  return options;
}

int Cancelled() {
  Say("INFO", "the job was cancelled; nothing was printed");
  return kFailed;
}

// Runs the job on `line`'s input and writes its raster `copies` times.
int Print(kx::kxprint::CommandLine& line, unsigned copies, const std::string& directory,
          kx::kxprint::InterruptWatch& cancel) {
  line.output = directory + "/document.pwg";
  line.format = "pwg";
  const char* driver = std::getenv("KX_DRIVER_DIR");
  line.driver = driver && *driver ? driver : kx::kxprint::DefaultDriverDirectory();
  const kx::kxprint::Outcome outcome = kx::kxprint::RunKxprint(line, stderr, false, &cancel);
  if (outcome.exitCode == kx::kxprint::kExitInterrupted) return Cancelled();
  if (outcome.exitCode != kx::kxprint::kExitSuccess)
    return Fail(WithoutOptionFlag(outcome.message));
  if (const std::string error = WriteCopies(line.output, STDOUT_FILENO, copies); !error.empty())
    return Fail(error);
  std::fprintf(stderr, "PAGE: total %u\n", outcome.pages * copies);
  Say("INFO", std::to_string(outcome.pages) + (outcome.pages == 1 ? " page" : " pages") +
                  (copies > 1 ? ", " + std::to_string(copies) + " copies" : "") + " printed");
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fputs("Usage: kxtopwg job-id user title copies options [file]\n", stderr);
    return kFailed;
  }
  std::signal(SIGPIPE, SIG_IGN);  // a closed standard output is a write error, reported
  const unsigned copies = ParseCopies(argv[4]);
  if (copies == 0)
    return Fail("copies must be a number from 1 to 9999, not '" + std::string(argv[4]) + "'");
  const FilterOptions options = JobOptions(argv[5]);
  if (!options.error.empty()) return Fail(options.error);

  kx::kxprint::InterruptWatch cancel;  // before the job starts any thread
  const PrivateDirectory directory;
  if (directory.Path().empty()) return Fail("cannot make a temporary directory");
  kx::kxprint::CommandLine line;
  for (const auto& [name, value] : options.pairs) line.ippOptions.push_back(name + "=" + value);
  line.pages = options.pageRanges;
  if (argc == 7) {
    line.input = argv[6];
  } else {
    line.input = directory.Path() + "/document.xps";
    const std::string error =
        SpoolInput(STDIN_FILENO, line.input, [&cancel] { return cancel.Interrupted(); });
    if (cancel.Interrupted()) return Cancelled();
    if (!error.empty()) return Fail(error);
  }
  return Print(line, copies, directory.Path(), cancel);
}
