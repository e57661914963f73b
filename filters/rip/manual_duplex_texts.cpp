/*
 * Builds the command text and the XML request that carries it, and parses the command text again
 * on the receiving side. The length prefix that FormatCommandText writes is what
 * ParseManualDuplexCommand uses to find where the program name ends.
 */
#include "manual_duplex_texts.h"

#include <algorithm>
#include <cstdarg>

#include "escape_xml_text.h"
#include "kx/wide_format.h"

namespace kx {
namespace {

// The %s takes the escaped command text as the body of the customUI element.
constexpr WCHAR kRequestTemplate[] =
    u"<?xml version=\"1.0\" ?>"
    u"<asyncPrintUIRequest"
    u" xmlns=\"http://schemas.microsoft.com/2003/print/asyncui/v1/request\""
    u" xmlns:myco=\"http://schemas.myco.example/asyncui\">"
    u"<v1><requestOpen>"
    u"<customUI dll=\"KXRIP.DLL\" entrypoint=\"StartManualDuplex\" bidi=\"false\">%s</customUI>"
    u"</requestOpen></v1></asyncPrintUIRequest>";

// WideFormatInto with its arguments; -1 when the result does not fit.
int FormatInto(WCHAR* buffer, std::size_t capacity, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = WideFormatInto(buffer, capacity, format, args);
  va_end(args);
  return length;
}

bool IsSafeProgramName(std::u16string_view name) {
  // Rejects slashes, backslashes, colons (drive letters) and "..", so the name can only point into
  // one directory.
  return name.find_first_of(u"/\\:") == std::u16string_view::npos &&
         name.find(u"..") == std::u16string_view::npos;
}

}  // namespace

std::u16string FormatCommandText(std::u16string_view program, std::u16string_view listFile) {
  const std::u16string name(program.substr(0, std::min(program.size(), kMaxCommandPath)));
  const std::u16string list(listFile);
  // Example: program "a.exe" and list "C:\x\kx1.tmp" give "5 a.exe C:\x\kx1.tmp". The prefix lets
  // a name that contains blanks still be split correctly.
  return WideFormat(u"%d %s %s", static_cast<int>(name.size()), name.c_str(), list.c_str());
}

std::optional<std::u16string> FormatRequestText(std::u16string_view commandText) {
  TextBuffer escaped;
  escaped.Assign(u"");
  AppendAttributeValue(escaped, commandText);
  // The buffer has kRequestTextUnits zeros. FormatInto returns -1 when the text and its terminator
  // do not fit, and otherwise the length, which trims the string.
  std::u16string request(kRequestTextUnits, u'\0');
  const int length = FormatInto(request.data(), request.size(), kRequestTemplate, escaped.Text());
  if (length < 0) return std::nullopt;
  request.resize(static_cast<std::size_t>(length));
  return request;
}

std::optional<ManualDuplexCommand> ParseManualDuplexCommand(std::u16string_view text) {
  const std::size_t blank = text.find(u' ');
  // The count has at most 4 digits before the first blank. A leading blank or no blank at all
  // fails.
  if (blank == 0 || blank == std::u16string_view::npos || blank > 4) return std::nullopt;
  std::size_t count = 0;
  for (const WCHAR digit : text.substr(0, blank)) {
    if (digit < u'0' || digit > u'9') return std::nullopt;
    count = count * 10 + static_cast<std::size_t>(digit - u'0');
  }
  const std::u16string_view rest = text.substr(blank + 1);
  // The name, one blank and at least one character of path must lie within the text.
  if (count == 0 || count > kMaxCommandPath || count + 2 > rest.size() || rest[count] != u' ')
    return std::nullopt;
  const std::u16string_view program = rest.substr(0, count);
  const std::u16string_view listFile = rest.substr(count + 1);
  // Parsing "5 a.exe C:\x\kx1.tmp" gives blank=1 and count=5, and rest[5] is the blank, so
  // program="a.exe" and listFile="C:\x\kx1.tmp".
  if (listFile.size() > kMaxCommandPath || !IsSafeProgramName(program)) return std::nullopt;
  return ManualDuplexCommand{std::u16string(program), std::u16string(listFile)};
}

}  // namespace kx
