/*
 * Turns kxprint's arguments into a CommandLine by looking each option up in the shared kOptions
 * table, whose pointers to members say which field a flag, a value or a repeatable value lands in.
 * ParseCommandLine first sorts the arguments into options and operands, then checks --max-inflate
 * and --pages, and then reads the operands either as a ticket command or as the one input file.
 * Each error returns the fields filled so far together with a message. HelpText walks the same
 * table, so a new option needs only a new kOptions entry.
 */
#include "command_line.h"

#include "page_ranges.h"

namespace kx::kxprint {
namespace {

// Returns null when no entry's long name or short name matches.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions)
    if (name == option.name || (!option.shortName.empty() && name == option.shortName))
      return &option;
  return nullptr;
}

// The operands (the command included) a ticket command takes, after "ticket".
std::size_t TicketOperands(std::string_view command) {
  if (command == "merge") return 3;
  if (command == "caps" || command == "devmode") return 2;
  // Zero marks an unknown or missing command, which the caller reports with the accepted forms.
  return 0;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string_view>& arguments) {
  ParseResult result;
  CommandLine& line = result.commandLine;
  bool optionsEnded = false;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // A lone "-" and anything after "--" are operands, even when they start with a dash.
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string_view> attached;
    // Only long options may attach a value with "="; "-o=out.xps" is looked up whole and fails as
    // an unknown option.
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string_view::npos) {
      attached = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    const OptionSpec* option = FindOption(argument);
    if (!option) return {line, "unknown option '" + std::string(argument) + "'"};
    if (option->valueName.empty()) {
      if (attached) return {line, "option '" + std::string(argument) + "' takes no value"};
      line.*(option->flag) = true;
      continue;
    }
    if (!attached && i + 1 == arguments.size())
      return {line,
              "option '" + std::string(argument) + "' needs a " + std::string(option->valueName)};
    // A detached value is always the next argument, even one starting with a dash: "-o -x" writes
    // to "-x".
    const std::string_view value = attached ? *attached : arguments[++i];
    if (value.empty()) return {line, "option '" + std::string(argument) + "' needs a value"};
    if (option->list)
      (line.*(option->list)).emplace_back(value);
    else
      line.*(option->value) = value;
  }
  // --help, --version and --list-options skip every later check, so they need neither an input nor
  // an output.
  if (line.help || line.version || line.listOptions) return result;
  // At most 9 digits keeps stoull in range and the byte count within 64 bits; "0" and "12a" are
  // refused.
  if (!line.maxInflate.empty() &&
      (line.maxInflate.size() > 9 ||
       line.maxInflate.find_first_not_of("0123456789") != std::string::npos ||
       std::stoull(line.maxInflate) == 0))
    return {line, "--max-inflate: a number of MiB from 1 to 999999999"};
  // Parsed here only for its error message; the ranges are parsed again when the job runs.
  if (!line.pages.empty())
    if (std::string error; pipeline::PageRanges::Parse(line.pages, error), !error.empty())
      return {line, "--pages: " + error, false};
  if (!operands.empty() && operands.front() == "ticket") {
    operands.erase(operands.begin());
    const std::size_t wanted = operands.empty() ? 0 : TicketOperands(operands.front());
    if (wanted == 0) return {line, "ticket: say merge BASE DELTA, caps TICKET or devmode TICKET"};
    // "ticket merge a.xml b.xml" leaves three operands, and wanted is 3; "ticket caps" alone has 1
    // of 2 operands and is told it takes 1 file.
    if (operands.size() != wanted)
      return {line, "ticket " + operands.front() + ": takes " + std::to_string(wanted - 1) +
                        (wanted == 3 ? " files" : " file")};
    // A ticket command skips the input and output checks below.
    line.ticketCommand = std::move(operands);
    return result;
  }
  if (operands.size() > 1) return {line, "more than one input file: '" + operands[1] + "'"};
  if (!operands.empty()) line.input = operands.front();
  if (line.input.empty()) return {line, "no input file"};
  if (line.output.empty()) return {line, "no output file (-o FILE)"};
  return result;
}

std::uint64_t MaxInflateBytes(const CommandLine& line) {
  // Converts MiB to bytes: "64" gives 64 << 20 = 67108864.
  return line.maxInflate.empty() ? 0 : std::stoull(line.maxInflate) << 20;
}

std::string HelpText() {
  std::string text =
      "Usage: kxprint [options] INPUT.xps -o OUTPUT.xps|OUTPUT.pwg|OUTPUT.png\n"
      "       kxprint --list-options\n"
      "       kxprint [options] ticket merge BASE.xml DELTA.xml\n"
      "       kxprint [options] ticket caps TICKET.xml\n"
      "       kxprint [options] ticket devmode TICKET.xml\n"
      "Runs an XPS document through the Kexley printer driver's filters and writes the result:\n"
      "XPS, the printer's data (PWG Raster) or a preview of that data (PNG).\n"
      "The ticket commands print the merged and validated ticket, the print capabilities for a\n"
      "ticket, or the DEVMODE fields of a ticket, as the driver's print ticket service makes "
      "them.\n"
      "\nOptions:\n";
  for (const OptionSpec& option : kOptions) {
    std::string names = "  ";
    if (!option.shortName.empty()) (names += option.shortName) += ", ";
    names += option.name;
    if (!option.valueName.empty()) (names += ' ') += option.valueName;
    // Pads the names column to 30 characters, or to two spaces past a longer name, so the help
    // texts line up: "  -o, --output FILE" (19 characters) gets 11 spaces.
    names.resize(std::max<std::size_t>(names.size() + 2, 30), ' ');
    (text += names) += option.help;
    text += '\n';
  }
  text +=
      "\nA PNG preview shows each sheet as the printer would get it, at 150 dpi unless -O\n"
      "printer-resolution or the job ticket says otherwise; a name without %d takes one sheet.\n"
      "\nExamples:\n";
  for (const Example& example : kExamples)
    ((((text += "  ") += example.command) += "\n      ") += example.what) += '\n';
  text += "\nExit status: 0 on success, 1 when the job fails, 2 for a usage error.\n";
  return text;
}

}  // namespace kx::kxprint
