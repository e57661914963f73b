// kxmd: the driver's manual-duplex assistant program (see assistant.h).
#include <iostream>
#include <string>
#include <vector>

#include "assistant.h"

int main(int argc, char** argv) {
  // Started the Windows way, the command line has no program name: argv[0] is the language id.
  const std::string first = argc > 0 ? argv[0] : "";
  const bool windowsStyle = !first.empty() && first.find_first_not_of("0123456789") == first.npos;
  const std::vector<std::string> arguments(argv + (windowsStyle ? 0 : 1), argv + argc);
  return kx::assistant::RunAssistant(arguments, std::cin, std::cerr);
}
