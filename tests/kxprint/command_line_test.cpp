/*
 * Checks the kxprint command-line parser, and the help and manual page built from its option
 * table. Each test calls ParseCommandLine through a small wrapper. It then reads either the error
 * string, which is empty on success, or the filled CommandLine fields; usage errors are compared
 * as whole strings. HelpText must contain every kOptions entry. The troff manual page must contain
 * every entry and example, and may name no "--" option the table lacks, so a new option has to
 * reach both texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "command_line.h"

namespace kx::kxprint {
namespace {

// Lets each test pass a braced list of literals; the views point at string literals, which outlive
// the parse.
ParseResult Parse(std::vector<std::string_view> arguments) { return ParseCommandLine(arguments); }

TEST(CommandLine, ValuesLandInTheirFieldsInEitherSpelling) {
  // Mixes both spellings: "--ticket=job.xml" carries its value after '=', while -o, --printer and
  // --stop-after take the next argument. The input file may stand anywhere among the options.
  const ParseResult parsed = Parse({"--ticket=job.xml", "in.xps", "-o", "out.xps", "--printer",
                                    "Desk", "--stop-after", "kxlayout", "--trace"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.commandLine.input, "in.xps");
  EXPECT_EQ(parsed.commandLine.output, "out.xps");
  EXPECT_EQ(parsed.commandLine.ticket, "job.xml");
  EXPECT_EQ(parsed.commandLine.printer, "Desk");
  EXPECT_EQ(parsed.commandLine.stopAfter, "kxlayout");
  EXPECT_TRUE(parsed.commandLine.trace);
  // After "--" everything is a file, even what looks like an option.
  EXPECT_EQ(Parse({"-o", "out.xps", "--", "-odd.xps"}).commandLine.input, "-odd.xps");
  // Past "--" a bare "-o" is not taken as the option, so it counts as a second input and the error
  // quotes it.
  EXPECT_EQ(Parse({"--", "a.xps", "-o"}).error, "more than one input file: '-o'");
}

TEST(CommandLine, UsageErrorsNameTheProblem) {
  // Each case pairs arguments with the exact error text; with neither file given, the missing
  // input is the one reported.
  struct Case {
    std::vector<std::string_view> arguments;
    const char* error;
  } cases[] = {
      {{}, "no input file"},
      {{"in.xps"}, "no output file (-o FILE)"},
      {{"in.xps", "-o"}, "option '-o' needs a FILE"},
      {{"in.xps", "-o", "out.xps", "--colour"}, "unknown option '--colour'"},
      {{"in.xps", "-o", "out.xps", "--trace=yes"}, "option '--trace' takes no value"},
      {{"in.xps", "-o", "out.xps", "--printer="}, "option '--printer' needs a value"},
      {{"a.xps", "b.xps", "-o", "out.xps"}, "more than one input file: 'b.xps'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.arguments).error, c.error);
  EXPECT_EQ(Parse({"--help"}).error, "");  // help needs no files
}

TEST(CommandLine, TicketCommandsTakeTheirFiles) {
  // After "ticket", the subcommand and its file names go into ticketCommand in order, while
  // options such as --driver still parse normally.
  const ParseResult merge = Parse({"ticket", "merge", "base.xml", "delta.xml", "--driver", "d"});
  ASSERT_EQ(merge.error, "");
  EXPECT_EQ(merge.commandLine.ticketCommand,
            (std::vector<std::string>{"merge", "base.xml", "delta.xml"}));
  EXPECT_EQ(merge.commandLine.driver, "d");
  // devmode takes one file, so the vector holds the subcommand plus that name: 2 entries.
  EXPECT_EQ(Parse({"ticket", "devmode", "t.xml"}).commandLine.ticketCommand.size(), 2u);
  // Arity is checked per subcommand (caps 1 file, merge 2); an unknown subcommand gets the list of
  // accepted forms instead.
  EXPECT_EQ(Parse({"ticket", "caps", "a.xml", "b.xml"}).error, "ticket caps: takes 1 file");
  EXPECT_EQ(Parse({"ticket", "merge", "a.xml"}).error, "ticket merge: takes 2 files");
  EXPECT_EQ(Parse({"ticket", "print"}).error,
            "ticket: say merge BASE DELTA, caps TICKET or devmode TICKET");
}

TEST(CommandLine, HelpListsEveryOptionOfTheTable) {
  const std::string help = HelpText();
  // Both the name and the help sentence of every table entry must occur in the help, so the help
  // cannot fall behind the table.
  for (const OptionSpec& option : kOptions) {
    EXPECT_NE(help.find(option.name), std::string::npos) << option.name;
    EXPECT_NE(help.find(option.help), std::string::npos) << option.name;
  }
}

}  // namespace
}  // namespace kx::kxprint

namespace kx::kxprint {
namespace {

TEST(CommandLine, JobOptionsRepeatInOrderBesideTheOutputFile) {
  // "-O X" and "--option=X" both append to ippOptions in argument order. A single value with
  // spaces stays one entry, and the list sits beside -o and --ticket without disturbing them.
  const ParseResult parsed =
      Parse({"-O", "number-up=4 sides=one-sided", "in.xps", "--option=media=a5", "-o", "out.xps",
             "-O", "number-up=2", "--ticket", "job.xml"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.commandLine.ippOptions,
            (std::vector<std::string>{"number-up=4 sides=one-sided", "media=a5", "number-up=2"}));
  EXPECT_EQ(parsed.commandLine.output, "out.xps");
  EXPECT_EQ(parsed.commandLine.ticket, "job.xml");
  // A trailing -O with nothing after it is a usage error naming what it needed.
  EXPECT_EQ(Parse({"in.xps", "-o", "out.xps", "-O"}).error, "option '-O' needs a NAME=VALUE");
  // Like --help, --list-options needs no input or output file.
  const ParseResult list = Parse({"--list-options"});
  EXPECT_EQ(list.error, "");  // no files needed
  EXPECT_TRUE(list.commandLine.listOptions);
}

}  // namespace
}  // namespace kx::kxprint

namespace kx::kxprint {
namespace {

// The manual page as text: the font escapes dropped and "\-" a plain "-".
std::string ManualText() {
  // KXPRINT_MAN_PAGE is a path fixed at build time; if it cannot be opened the text comes out
  // empty, which the test asserts against.
  std::ifstream file(KXPRINT_MAN_PAGE);
  std::stringstream read;
  read << file.rdbuf();
  const std::string troff = read.str();
  std::string text;
  for (std::size_t i = 0; i < troff.size(); ++i) {
    // A "\f" and its one-letter font code are dropped by moving two on and letting the loop's ++i
    // pass the third character, e.g. "\fBkxprint\fR" gives "kxprint". The i + 2 bound keeps a "\f"
    // at the very end as text.
    if (troff.compare(i, 2, "\\f") == 0 && i + 2 < troff.size()) {
      i += 2;
    } else if (troff.compare(i, 2, "\\-") == 0) {
      // The extra ++i steps over the hyphen so it is not copied a second time.
      text += '-';
      ++i;
    } else {
      text += troff[i];
    }
  }
  return text;
}

TEST(CommandLine, TheManualPageDescribesWhatHelpDoes) {
  const std::string manual = ManualText();
  ASSERT_FALSE(manual.empty()) << KXPRINT_MAN_PAGE;
  const std::string help = HelpText();
  for (const OptionSpec& option : kOptions) {
    // For an entry with short name S, name N and value name V, the page must contain "S, N V";
    // each part is left out when empty.
    std::string names = std::string(option.name);
    if (!option.valueName.empty()) (names += ' ') += option.valueName;
    if (!option.shortName.empty()) names = std::string(option.shortName) + ", " + names;
    EXPECT_NE(manual.find(names), std::string::npos) << names;
  }
  for (const Example& example : kExamples) {
    EXPECT_NE(help.find(example.command), std::string::npos) << example.command;
    EXPECT_NE(manual.find(example.command), std::string::npos) << example.command;
    EXPECT_NE(manual.find(example.what), std::string::npos) << example.command;
  }
  // And no option the program does not have: every "--name" of the page is in the table.
  for (std::size_t at = manual.find("--"); at != std::string::npos; at = manual.find("--", at)) {
    const std::size_t end = manual.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
    const std::string name = manual.substr(at, end - at);
    EXPECT_TRUE(std::any_of(std::begin(kOptions), std::end(kOptions), [&](const OptionSpec& o) {
      return o.name == name;
    })) << name;
    // Resumes after the name so its inner hyphens are not seen as a new "--". When the name runs
    // to the end, end is npos; substr then takes the rest and the next find ends the loop.
    at = end;
  }
}

TEST(CommandLine, PageRangesAreCheckedWhileParsing) {
  // A valid list is kept verbatim in pages; a range whose end lies below its start is refused
  // while parsing, with an example of the accepted form.
  EXPECT_EQ(Parse({"--pages", "1-3,5,8-", "in.xps", "-o", "out.pwg"}).commandLine.pages,
            "1-3,5,8-");
  EXPECT_EQ(Parse({"--pages=3-1", "in.xps", "-o", "out.pwg"}).error,
            "--pages: '3-1' runs backwards (say e.g. 1-3,5,8-)");
}

}  // namespace
}  // namespace kx::kxprint
