/*
 * Writes copied page markup into a TextBuffer one SAX event at a time. OpenStartTag leaves the
 * start tag open so that the caller can append attributes; the next event then closes it, either
 * as ">" (BeginElement of a child) or as "/>" (EndElement of the same element). Attributes are
 * read from the reader by index, and each one that reads cleanly is written with an escaped value.
 */
#include "element_copy_rules.h"

#include <cstdlib>
#include <string>

#include "escape_xml_text.h"

namespace kx {

void ElementCopyRules::BeginElement(TextBuffer& out, std::u16string_view name) {
  CloseStartTag(out);
  // EndElement compares with this name to tell whether the pending start tag belongs to the
  // element now ending.
  lastElement_.assign(name);
}

void ElementCopyRules::OpenStartTag(TextBuffer& out, std::u16string_view name) {
  BeginElement(out, name);
  out.Append(u'<');
  out.Append(name);
  // The tag stays open after the name, so attributes appended right after OpenStartTag land inside
  // it.
  startTagPending_ = true;
}

void ElementCopyRules::CloseStartTag(TextBuffer& out) {
  if (startTagPending_) out.Append(u'>');
  startTagPending_ = false;
}

void ElementCopyRules::EndElement(TextBuffer& out, std::u16string_view name) {
  // A pending tag whose name matches had no child in between, so "<Path Fill=..." ends as "<Path
  // Fill=.../>"; once a child has closed it with ">", the end is written out in full.
  if (startTagPending_ && name == lastElement_) {
    out.Append(u"/>");
  } else {
    out.Append(u"</");
    out.Append(name);
    out.Append(u'>');
  }
  startTagPending_ = false;
}

bool ElementCopyRules::ReadAttribute(ISAXAttributes* attributes, int index,
                                     std::u16string_view& name, std::u16string_view& value) {
  const WCHAR* uri = nullptr;
  const WCHAR* localName = nullptr;
  const WCHAR* qName = nullptr;
  const WCHAR* text = nullptr;
  int uriLength = 0;
  int localNameLength = 0;
  int qNameLength = 0;
  int textLength = 0;
  // A null value with length 0 passes and becomes an empty view; a null qualified name or a
  // negative length fails the attribute.
  if (FAILED(attributes->getName(index, &uri, &uriLength, &localName, &localNameLength, &qName,
                                 &qNameLength)) ||
      FAILED(attributes->getValue(index, &text, &textLength)) || !qName || qNameLength < 0 ||
      (!text && textLength > 0) || textLength < 0)
    return false;
  name = {qName, static_cast<std::size_t>(qNameLength)};
  value = text ? std::u16string_view(text, static_cast<std::size_t>(textLength))
               : std::u16string_view();
  return true;
}

void ElementCopyRules::AppendAttribute(TextBuffer& out, std::u16string_view name,
                                       std::u16string_view value) {
  out.Append(u' ');
  out.Append(name);
  out.Append(u"=\"");
  AppendAttributeValue(out, value);
  out.Append(u'"');
}

void ElementCopyRules::AppendAttributes(TextBuffer& out, ISAXAttributes* attributes) {
  ForEachAttribute(attributes, [&](std::u16string_view name, std::u16string_view value) {
    AppendAttribute(out, name, value);
  });
}

float ReadDecimal(std::u16string_view text) {
  std::string narrow;
  // Non-ASCII units become '?', where strtof stops; strtof reads the longest leading number, so
  // "816" gives 816, "12.5x" gives 12.5, and "abc" gives 0.
  for (WCHAR c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return std::strtof(narrow.c_str(), nullptr);
}

}  // namespace kx
