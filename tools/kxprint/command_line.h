// kxprint's command line: one table of options, read by both the parser and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::kxprint {

struct CommandLine {
  // "kxprint ticket merge BASE DELTA", "ticket caps TICKET", "ticket devmode TICKET".
  std::vector<std::string> ticketCommand;
  std::string input;
  std::string output;
  std::string ticket;
  std::string userTicket;
  std::string printer;
  std::string driver;
  std::string stopAfter;
  std::string format;                   // "xps" or "pwg"; empty: from the output file's extension
  std::vector<std::string> ippOptions;  // each -O argument: NAME=VALUE pairs, space-separated
  bool listOptions = false;
  std::string maxInflate;  // MiB, digits only
  bool trace = false;
  bool help = false;
  bool version = false;
  // Manual duplex: the assistant prints the backs without asking (KXMD_YES=1 in its environment).
  bool manualDuplexYes = false;
};

struct OptionSpec {
  std::string_view name;       // "--ticket"
  std::string_view shortName;  // "-o", or empty
  std::string_view valueName;  // "FILE"; empty for a flag
  std::string_view help;
  std::string CommandLine::*value;  // where a value goes
  bool CommandLine::*flag;          // where a flag goes
  // Where a repeatable value goes, each one appended.
  std::vector<std::string> CommandLine::*list = nullptr;
};

inline constexpr OptionSpec kOptions[] = {
    {"--output", "-o", "FILE",
     "the file to write: XPS, or PWG Raster (required); a link is written through, a device or "
     "FIFO written into",
     &CommandLine::output, nullptr},
    {"--ticket", "", "FILE", "a job print ticket, attached to the document sequence",
     &CommandLine::ticket, nullptr},
    {"--user-ticket", "", "FILE", "the per-user print ticket (default: the driver's default)",
     &CommandLine::userTicket, nullptr},
    {"--printer", "", "NAME", "the printer name the filters see (default: Kexley Inkjet)",
     &CommandLine::printer, nullptr},
    {"--driver", "", "DIR", "the driver directory with pipeline_config.xml and default_ticket.xml",
     &CommandLine::driver, nullptr},
    {"--stop-after", "", "FILTER", "run the chain up to and including this filter",
     &CommandLine::stopAfter, nullptr},
    {"--format", "", "xps|pwg",
     "what to write: XPS, or PWG Raster printer data through kxrip (default: pwg for a .pwg "
     "output, else xps)",
     &CommandLine::format, nullptr},
    {"--option", "-O", "NAME=VALUE",
     "a job option by its IPP/CUPS name, over --ticket (repeatable; several pairs in one "
     "argument, space-separated)",
     nullptr, nullptr, &CommandLine::ippOptions},
    {"--list-options", "", "", "list the -O options, their values and defaults, and exit", nullptr,
     &CommandLine::listOptions},
    {"--max-inflate", "", "MIB",
     "the most the input may inflate to, over all its reads (default: 64 plus 100 times its "
     "size, at most 8192)",
     &CommandLine::maxInflate, nullptr},
    {"--trace", "", "", "print the filter modules' trace events", nullptr, &CommandLine::trace},
    {"--help", "-h", "", "show this help and exit", nullptr, &CommandLine::help},
    {"--version", "", "", "show the version and exit", nullptr, &CommandLine::version},
    {"--manual-duplex-yes", "", "",
     "manual duplex: print the backs at once, without asking for the turned stack", nullptr,
     &CommandLine::manualDuplexYes},
};

struct ParseResult {
  CommandLine commandLine;
  std::string error;  // a usage error; empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string_view>& arguments);

// --max-inflate in bytes; 0 when not given.
std::uint64_t MaxInflateBytes(const CommandLine& line);

std::string HelpText();

}  // namespace kx::kxprint
