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
  std::string format;  // "xps", "pwg" or "png"; empty: from the output file's extension
  std::vector<std::string> ippOptions;  // each -O argument: NAME=VALUE pairs, space-separated
  bool listOptions = false;
  std::string maxInflate;  // MiB, digits only
  std::string pages;       // input page ranges, "1-3,5,8-"; empty: all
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
     "the file to write: XPS, PWG Raster or PNG (required); %d in a PNG name stands for the "
     "sheet number; a link is written through, a device or FIFO written into",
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
    {"--format", "", "xps|pwg|png",
     "what to write: XPS, PWG Raster printer data through kxrip, or a PNG preview of each sheet "
     "as the printer would get it (default: pwg for a .pwg output, png for .png, else xps)",
     &CommandLine::format, nullptr},
    {"--pages", "", "RANGES",
     "only these pages of the input document, numbered from 1 over all its documents, as lp's "
     "page-ranges: 1-3,5,8-",
     &CommandLine::pages, nullptr},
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

struct Example {
  std::string_view command;
  std::string_view what;
};

// The examples --help and the manual page show.
inline constexpr Example kExamples[] = {
    {"kxprint in.xps -o out.xps", "print to an XPS document through the driver's filters"},
    {"kxprint in.xps -o out.pwg", "print to PWG Raster, the printer's data"},
    {"kxprint -O number-up=4 in.xps -o out.png", "preview the first 4-up sheet as a PNG picture"},
    {"kxprint in.xps -o sheet-%d.png", "preview every sheet, one picture each: sheet-1.png, ..."},
    {"kxprint --pages 1-3,5 in.xps -o out.pwg", "print pages 1 to 3 and 5 only"},
    {"kxprint -O 'sides=two-sided-long-edge media=a4' --ticket job.xml in.xps -o out.pwg",
     "options by their CUPS names over a job ticket"},
    {"kxprint --list-options", "the -O options, their values and defaults"},
    {"kxprint ticket merge base.xml delta.xml", "what the print ticket service makes of a delta"},
};

struct ParseResult {
  CommandLine commandLine;
  std::string error;  // a usage error; empty when the command line is good
  bool hint = true;   // the error points at --help; false when its line says what is accepted
};

ParseResult ParseCommandLine(const std::vector<std::string_view>& arguments);

// --max-inflate in bytes; 0 when not given.
std::uint64_t MaxInflateBytes(const CommandLine& line);

std::string HelpText();

}  // namespace kx::kxprint
