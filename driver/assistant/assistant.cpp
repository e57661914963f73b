/*
 * Runs the manual-duplex assistant from parsed arguments to exit status. The command line becomes
 * a Request. The list file is then read and checked by ReadListFile, and its files by
 * CheckPwgFiles, before any output is chosen or the user is asked anything. ListedFiles carries
 * the paths from those checks to SendToFile or SendToQueue and to Remove. Files are deleted only
 * after a successful send or a cancel, so a refused list or a failed send leaves every file in
 * place.
 */
#include "assistant.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "list_file.h"
#include "messages.h"
#include "pwg_output.h"

namespace kx::assistant {
namespace {

// Filled only by ParseArguments; valid stays false unless a language id and at least one list-file
// word were found.
struct Request {
  bool yes = false;
  std::string output;
  unsigned languageId = 0;
  std::string listFile;
  bool valid = false;
};

// At most five digits, so the largest accepted value, 99999, fits the unsigned that std::stoul's
// result is cast to.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == text.npos;
}

Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--yes") {
      request.yes = true;
    } else if (arguments[i] == "--output" && i + 1 < arguments.size()) {
      request.output = arguments[++i];
    } else {
      words.push_back(arguments[i]);
    }
  }
  if (words.size() < 2 || !IsNumber(words[0])) return request;
  request.languageId = static_cast<unsigned>(std::stoul(words[0]));
  // Words are joined with single spaces, so "C:\My" and "Files\list.ini" become "C:\My
  // Files\list.ini"; runs of blanks collapse to one.
  for (std::size_t i = 1; i < words.size(); ++i) request.listFile += (i > 1 ? " " : "") + words[i];
  // The environment can turn the prompt off as well as --yes, but it is checked only after the
  // words proved valid.
  if (const char* yes = std::getenv("KXMD_YES"); yes && std::string(yes) == "1") request.yes = true;
  request.valid = true;
  return request;
}

// Replaces only the first "%zu": "Turn %zu sheets" with 3 gives "Turn 3 sheets"; text without it
// is returned unchanged.
std::string Format(const std::string& text, std::size_t count) {
  const std::size_t at = text.find("%zu");
  return at == std::string::npos ? text
                                 : text.substr(0, at) + std::to_string(count) + text.substr(at + 3);
}

void Remove(const ListedFiles& list) {
  for (const std::string& file : list.files) std::remove(file.c_str());
  std::remove(list.listFile.c_str());
  ::rmdir(list.directory.c_str());  // only when nothing else is left there
}

}  // namespace

int RunAssistant(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out) {
  const Request request = ParseArguments(arguments);
  if (!request.valid) {
    out << "usage: kxmd [--yes] [--output FILE|cups:QUEUE] LANGID LISTFILE\n";
    return 2;
  }
  const Messages& text = MessagesFor(request.languageId);
  ListedFiles list = ReadListFile(request.listFile, ::getuid());
  // PWG checks run only when the list file itself passed, so list.error always holds the first
  // problem found.
  if (list.error.empty()) list.error = CheckPwgFiles(list.files);
  if (!list.error.empty()) {
    out << text.refused << list.error << "\n";
    return 3;
  }
  const OutputTarget target = ChooseOutput(request.output);
  if (target.kind == OutputTarget::Kind::None) {
    out << text.refused << "no output (--output, KXMD_OUTPUT or a CUPS queue)\n";
    return 2;
  }

  out << Format(text.turnStack, list.files.size()) << "\n";
  // End of input counts as a cancel and deletes the files, while an empty line goes on to print.
  if (!request.yes) {
    out << text.pressEnter << std::flush;
    std::string line;
    if (!std::getline(in, line)) {
      out << "\n" << text.cancelled << "\n";
      Remove(list);
      return 1;
    }
  }
  const std::string error = target.kind == OutputTarget::Kind::File
                                ? SendToFile(list.files, target.name)
                                : SendToQueue(list.files, target.name);
  // Returns before Remove, so after a failed send the first pass's files stay for another try.
  if (!error.empty()) {
    out << text.failed << error << "\n";
    return 4;
  }
  Remove(list);
  out << text.printed << "\n";
  return 0;
}

}  // namespace kx::assistant
