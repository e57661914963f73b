// The texts of the manual-duplex hand-off: the command text that names the assistant program
// and the list file, the asynchronous print UI request that carries it to the user's desktop,
// and the reading of the command text on that side.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "windef.h"

namespace kx {

// The request text's buffer in UTF-16 units, its terminator included.
inline constexpr std::size_t kRequestTextUnits = 1024;
// Longest program file name and list file path the command text carries.
inline constexpr std::size_t kMaxCommandPath = 259;

// "%d %s %s": the program file name's length in characters, the name and the list file's path;
// the name is cut to kMaxCommandPath characters first.
std::u16string FormatCommandText(std::u16string_view program, std::u16string_view listFile);

// The asyncPrintUIRequest asking the UI host to call this module's StartManualDuplex with the
// command text, which is XML-escaped (a path may hold & or <). Nullopt when the request would
// not fit kRequestTextUnits with its terminator: a cut request could not be read.
std::optional<std::u16string> FormatRequestText(std::u16string_view commandText);

struct ManualDuplexCommand {
  std::u16string program;   // a file name in this module's directory
  std::u16string listFile;  // the list file's full path
};

// Reads "<n> <program> <list file>": n decimal digits, then exactly n characters of program
// name, one blank and the list file path. Nullopt for anything else: no blank, n not a number
// or beyond the text, no blank after the name, an empty part, a part longer than
// kMaxCommandPath, or a program name with a path separator or "..".
std::optional<ManualDuplexCommand> ParseManualDuplexCommand(std::u16string_view text);

}  // namespace kx
