// Commands the end-to-end tests run as a user would: a shell line, its exit status and what it
// wrote on standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "package_builder.h"

namespace kx::test {

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

struct Command {
  int status;  // the exit status, -1 when the command did not exit
  std::string errors;
};

inline Command Run(const std::string& command) {
  const std::string errors = TemporaryPath("stderr.txt");
  const int raw = std::system((command + " 2>" + Quote(errors) + " >/dev/null").c_str());
  std::ifstream file(errors);
  std::stringstream text;
  text << file.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

}  // namespace kx::test
