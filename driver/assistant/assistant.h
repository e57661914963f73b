// The manual-duplex assistant ("KxmdFileName64", kxmd): started after the first pass with the
// command line "<language id> <list file>", it checks the list file, asks the user to turn the
// printed stack over and put it back, waits for Enter (or --yes), prints the listed files as
// the second pass and deletes them, the list file and, when empty, their directory.
//
// kxmd [--yes] [--output FILE|cups:QUEUE] LANGID LISTFILE
// The list file path is the rest of the line: words split at blanks are joined again.
// Exit status: 0 printed, 1 cancelled (no Enter before the end of input), 2 usage or no output,
// 3 list refused (nothing printed or deleted), 4 printing failed (files kept).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kx::assistant {

int RunAssistant(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out);

}  // namespace kx::assistant
