// What the assistant tells the user, in English or German by the language id on its command
// line (primary language 0x07: German; anything else: English).
#pragma once

#include <string>

namespace kx::assistant {

struct Messages {
  std::string turnStack;  // "%zu" stands for the number of sheets
  std::string pressEnter;
  std::string printed;
  std::string cancelled;
  std::string refused;  // followed by the reason
  std::string failed;   // followed by the reason
};

const Messages& MessagesFor(unsigned languageId);

}  // namespace kx::assistant
