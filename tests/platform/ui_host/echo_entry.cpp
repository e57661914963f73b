// A module for the UI host tests: its entry point answers with the command text it was given.
#include <string>

#include "windef.h"

extern "C" __attribute__((visibility("default"))) const WCHAR* Echo(const WCHAR* commandText) {
  static std::u16string answer;
  answer = u"got:" + std::u16string(commandText ? commandText : u"(null)");
  return answer.c_str();
}
