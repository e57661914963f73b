#include "kxprint_job.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "interrupt_watch.h"
#include "ipp_options.h"
#include "kx/module_identities.h"
#include "kx/trace_controller.h"
#include "kx/utf16.h"
#include "options_ticket.h"
#include "output_kind.h"
#include "package_error.h"
#include "preview_sheets.h"
#include "print_job.h"
#include "prntvpt.h"
#include "ticket_tools.h"
#include "ui_host.h"
#include "winbase.h"
#include "winspool.h"

namespace kx::kxprint {
namespace {

constexpr ULONG kModuleEventsFlag = 0x4;
constexpr UCHAR kTraceLevel = 4;

// The maker's printer-control library where the rip filter loads it from (the driver
// directory's "3"), when it is not there; empty when it is.
std::string MissingMakerLibrary() {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                  sizeof directory, &needed))
    return "the driver directory";
  const std::string library = Utf16ToUtf8(directory) + "/3/kxprnctl.so";
  return access(library.c_str(), F_OK) == 0 ? std::string() : library;
}

// Enables the modules' trace providers for the job and prints what they emitted.
class TraceSession {
 public:
  explicit TraceSession(std::FILE* out) : out_(out) {
    for (const ModuleRecord& module : kModuleRecords)
      controller_.EnableProvider(module.traceControlGuid, kTraceLevel, kModuleEventsFlag);
  }
  ~TraceSession() {
    for (const TraceEvent& event : controller_.Events())
      std::fprintf(out_, "kxprint: trace: %s event %u (%s)\n", ModulesOf(event.messageGuid).c_str(),
                   event.messageNumber,
                   event.messageNumber == 10   ? "module loaded"
                   : event.messageNumber == 11 ? "module unloaded"
                                               : "other");
  }

 private:
  // Modules may share a message GUID; an event names them all.
  static std::string ModulesOf(const GUID& messageGuid) {
    std::string names;
    for (const ModuleRecord& module : kModuleRecords)
      if (module.traceMessageGuid == messageGuid)
        names += (names.empty() ? "" : " or ") + std::string(module.name);
    return names.empty() ? "an unknown module" : names;
  }

  std::FILE* out_;
  TraceController controller_;
};

// Whether -O printer-resolution or the job ticket (a PageResolution feature in its text) says
// the resolution; an unreadable ticket is reported when the job loads it.
bool SetsResolution(const CommandLine& line, const pipeline::IppOptionPairs& pairs) {
  for (const auto& [name, value] : pairs)
    if (name == "printer-resolution") return true;
  if (line.ticket.empty()) return false;
  try {
    return pipeline::LoadTicketText(line.ticket).find(":PageResolution\"") != std::string::npos;
  } catch (const xps::PackageError&) {
    return false;
  }
}

// The -O options as one delta, merged over --ticket through the print ticket service here
// already, so a value it refuses is a usage error before any page is read.
Outcome OptionsDelta(const CommandLine& line, const std::string& printer, std::string& delta) {
  pipeline::IppOptionPairs pairs;
  for (const std::string& argument : line.ippOptions)
    if (const std::string error = pipeline::SplitIppOptions(argument, pairs); !error.empty())
      return {kExitUsage, "-O " + error, false};
  if (WritesPreview(line) && !SetsResolution(line, pairs))
    pairs.insert(pairs.begin(), {"printer-resolution", kPreviewResolution});
  if (pairs.empty()) return {};
  pipeline::IppDelta made = pipeline::IppOptionsToDelta(pairs);
  if (!made.error.empty()) return {kExitUsage, "-O " + made.error, false};
  std::string base = pipeline::EmptyPrintTicket();
  try {
    if (!line.ticket.empty()) base = pipeline::LoadTicketText(line.ticket);
  } catch (const xps::PackageError& error) {
    return {kExitJobFailed, line.ticket + ": " + error.message};
  }
  try {
    if (const std::string refused = pipeline::CheckOptionsTicket(base, made.ticket, printer);
        !refused.empty())
      return {kExitUsage, "-O: " + refused, false};
  } catch (const xps::PackageError& error) {
    return {kExitUsage, "-O: " + error.message, false};
  }
  delta = std::move(made.ticket);
  return {};
}

// What a preview named without %d leaves out of a job of more sheets.
std::string FirstSheetOnly(const std::string& pattern, unsigned sheets) {
  const std::size_t dot = pattern.rfind('.');
  const bool extension = dot != std::string::npos && pattern.find('/', dot) == std::string::npos;
  const std::string numbered =
      extension ? pattern.substr(0, dot) + "-%d" + pattern.substr(dot) : pattern + "-%d";
  return pattern + ": the first of " + std::to_string(sheets) +
         " sheets; name one file a sheet with %d (" + numbered + ") or choose pages with --pages";
}

// The preview's pictures into their files: one a sheet, or the first sheet for a name without
// %d (said on `diagnostics`).
Outcome PutSheets(const std::string& stream, const std::string& pattern, unsigned sheets,
                  std::FILE* diagnostics) {
  if (sheets == 0) return {kExitJobFailed, "the job made no sheet to preview"};
  if (const std::string error = WriteSheets(stream, pattern); !error.empty())
    return {kExitJobFailed, error};
  if (sheets > 1 && !NumbersSheets(pattern))
    std::fprintf(diagnostics, "kxprint: %s\n", FirstSheetOnly(pattern, sheets).c_str());
  return {};
}

}  // namespace

std::string DefaultDriverDirectory() {
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
  std::string program = Utf16ToUtf8(std::u16string_view(path, length));
  program.erase(program.rfind('/') == std::string::npos ? 0 : program.rfind('/'));
  return (program.empty() ? "." : program) + "/../driver";
}

Outcome RunTicketCommand(const CommandLine& line, std::FILE* out) {
  const std::vector<std::string>& command = line.ticketCommand;
  const std::string printer = line.printer.empty() ? "Kexley Inkjet" : line.printer;
  std::vector<std::string> tickets;
  try {
    for (std::size_t i = 1; i < command.size(); ++i)
      tickets.push_back(pipeline::LoadTicketText(command[i]));
  } catch (const xps::PackageError& error) {
    return {kExitJobFailed, error.message};
  }
  std::string text;
  try {
    if (command[0] == "caps") {
      text = pipeline::CapabilitiesFor(tickets[0], printer);
    } else if (command[0] == "devmode") {
      text = pipeline::DevModeText(tickets[0], printer);
    } else {
      text = pipeline::MergeTickets(tickets[0], tickets[1], printer);
    }
  } catch (const xps::PackageError& error) {
    // The service's words say what is wrong; the file it is wrong in comes first.
    const bool delta = command[0] == "merge" && error.hr == E_DELTA_PRINTTICKET_FORMAT;
    return {kExitJobFailed, (delta ? command[2] : command[1]) + ": " + error.message};
  }
  std::fputs(text.c_str(), out);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', out);
  return {};
}

Outcome RunKxprint(const CommandLine& line, std::FILE* diagnostics, bool showProgress,
                   InterruptWatch* interrupts) {
  // The print ticket service finds the device description through the same directory.
  if (!line.driver.empty()) setenv("KX_DRIVER_DIR", line.driver.c_str(), 1);
  if (!line.ticketCommand.empty()) return RunTicketCommand(line, stdout);
  const std::string driver = line.driver.empty() ? DefaultDriverDirectory() : line.driver;
  pipeline::PrintJobOptions options;
  try {
    options.config = pipeline::LoadPipelineConfig(driver + "/pipeline_config.xml");
  } catch (const xps::PackageError& error) {
    return {kExitJobFailed, error.message};
  }
  const LastFilter last = ChooseLastFilter(line, options.config);
  if (last.index < 0) return {kExitUsage, last.error};
  options.lastFilter = last.index;
  if (!options.config.filters[static_cast<std::size_t>(last.index)].producesXps) {
    const std::string missing = MissingMakerLibrary();
    if (!missing.empty())
      return {kExitJobFailed,
              "printer data needs the maker's libraries: " + missing + " is missing"};
  }

  options.input = line.input;
  options.output = line.output;
  options.userTicket = line.userTicket.empty() ? driver + "/default_ticket.xml" : line.userTicket;
  options.jobTicket = line.ticket;
  options.inflateCap = MaxInflateBytes(line);
  if (!line.printer.empty()) options.printerName = line.printer;
  if (!line.ippOptions.empty() || WritesPreview(line))
    if (Outcome bad = OptionsDelta(line, options.printerName, options.optionsTicket); bad.exitCode)
      return bad;
  if (!line.pages.empty()) {
    std::string error;
    options.pageRanges = pipeline::PageRanges::Parse(line.pages, error);
    if (!error.empty()) return {kExitUsage, "--pages: " + error};
  }
  std::optional<PreviewStream> preview;
  if (WritesPreview(line)) {
    if (const std::string error = CheckSheetPattern(line.output); !error.empty())
      return {kExitUsage, error, false};
    preview.emplace();
    if (preview->Path().empty())
      return {kExitJobFailed, "cannot make a file for the preview in the temporary directory"};
    options.output = preview->Path();
    options.encoderLibrary = kPreviewEncoder;
  }
  bool progressShown = false;
  if (showProgress)
    options.onPage = [&](unsigned pages) {
      std::fprintf(diagnostics, "\rkxprint: %u page%s", pages, pages == 1 ? "" : "s");
      std::fflush(diagnostics);
      progressShown = true;
    };

  std::atomic<ULONG> jobId = 0;
  options.onJobStarted = [&jobId, interrupts,
                          printer = Utf8ToUtf16(options.printerName)](ULONG id) {
    jobId = id;
    if (interrupts) interrupts->JobStarted(printer, id);
  };

  pipeline::PrintJobResult result;
  {
    std::optional<TraceSession> trace;
    if (line.trace) trace.emplace(diagnostics);
    result = pipeline::RunPrintJob(options);
    if (progressShown) std::fputc('\n', diagnostics);
  }
  if (interrupts && interrupts->Interrupted()) {
    // A job that ran to its end before anything checked for the cancellation is dropped too.
    if (SUCCEEDED(result.hr)) std::remove(options.output.c_str());
    DropUiRequests(jobId);
    return {kExitInterrupted, "interrupted: the job was cancelled and nothing was written"};
  }
  if (FAILED(result.hr)) {
    DropUiRequests(jobId);
    return {kExitJobFailed, result.message};
  }
  // The job is printed; a request it left for the user's desktop (manual duplex) runs now.
  const std::string& module =
      options.config.filters[static_cast<std::size_t>(last.index)].modulePath;
  const UiHostJob host{jobId, options.output, module.substr(0, module.rfind('/') + 1),
                       line.manualDuplexYes};
  for (const std::string& failure : RunUiHost(host))
    std::fprintf(diagnostics, "kxprint: %s\n", failure.c_str());
  Outcome done =
      preview ? PutSheets(preview->Path(), line.output, result.pages, diagnostics) : Outcome{};
  done.pages = result.pages;
  return done;
}

}  // namespace kx::kxprint
