/*
 * Lookup, construction and text helpers for the expanded-name model, plus the setting keys that
 * Merge and RemoveDuplicates rely on. FindChild scans in order and answers the first child
 * matching both kind and name; its const and non-const forms share FindIn. SettingKey turns kind
 * and name into one string, so settings can be found by hashing instead of scanning.
 */
#include "ticket_model.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace kx::pt {

namespace {

template <class Range>
auto* FindIn(Range& elements, Kind kind, const QName& name) {
  auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& element) {
    return element.kind == kind && element.name == name;
  });
  return it == elements.end() ? nullptr : &*it;
}

}  // namespace

const Element* FindChild(const std::vector<Element>& elements, Kind kind, const QName& name) {
  return FindIn(elements, kind, name);
}

Element* FindChild(std::vector<Element>& elements, Kind kind, const QName& name) {
  return FindIn(elements, kind, name);
}

const Element* FindValue(const Element& holder) {
  for (const Element& child : holder.children) {
    if (child.kind == Kind::Value) return &child;
  }
  return nullptr;
}

std::string_view ValueText(const Element& holder) {
  const Element* value = FindValue(holder);
  return value ? std::string_view(value->text) : std::string_view();
}

Element MakeElement(Kind kind, QName name, std::vector<Element> children) {
  Element element;
  element.kind = kind;
  element.name = std::move(name);
  element.children = std::move(children);
  return element;
}

Element MakeValue(std::string_view schemaType, std::string text) {
  Element value;
  value.kind = Kind::Value;
  value.valueType = SchemaType(schemaType);
  value.text = std::move(text);
  return value;
}

std::string_view TrimXmlSpace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // Trims XML white space from both ends; an all-space text gives an empty view.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsInteger(std::string_view text, long long* value) {
  text = TrimXmlSpace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The whole trimmed text must be consumed and non-empty. " 42\n" gives 42, while "4 2", "" and a
  // value past the long long range give false.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string SettingKey(const Element& element) {
  // The kind comes first, so a Feature and an Option with the same name get different keys.
  std::string key(1, static_cast<char>(element.kind));
  ((key += element.name.ns) += '\0') += element.name.local;
  return key;
}

bool RemoveDuplicates(std::vector<Element>& elements) {
  // One pass with the names seen: a ticket may hold tens of thousands of settings.
  std::unordered_set<std::string> seen;
  const auto before = elements.size();
  std::erase_if(elements, [&](const Element& element) {
    // Options and values are skipped because unnamed options and values would all share one key.
    if (element.kind == Kind::Option || element.kind == Kind::Value) return false;
    // The first occurrence is kept and later ones are dropped.
    return !seen.insert(SettingKey(element)).second;
  });
  bool removed = elements.size() != before;
  // Recurses into every element that remains, options included, so repeats nested anywhere are
  // removed.
  for (Element& element : elements) removed |= RemoveDuplicates(element.children);
  return removed;
}

}  // namespace kx::pt
