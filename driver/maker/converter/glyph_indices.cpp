/*
 * Parses a Glyphs Indices value into one GlyphEntry for each ';'-separated entry. Each entry has
 * an optional cluster prefix in parentheses, then comma-separated fields. A field that does not
 * parse keeps the entry's default rather than failing the whole value.
 */
#include "glyph_indices.h"

#include <algorithm>
#include <charconv>

#include "markup_numbers.h"

namespace kx::maker {
namespace {

// A non-negative integer at the start of `text`, cut to kMaxClusterSize.
bool ReadCount(std::string_view* text, int* value) {
  *text = TrimBlanks(*text);
  long long v = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  // An overlong count is capped rather than refused, so "70000" gives 65536; the text still moves
  // past all of its digits.
  if (ec == std::errc::result_out_of_range) {
    v = kMaxClusterSize;
  } else if (ec != std::errc() || v < 0) {
    return false;
  }
  *value = static_cast<int>(std::min<long long>(v, kMaxClusterSize));
  text->remove_prefix(static_cast<std::size_t>(end - text->data()));
  return true;
}

void ReadCluster(std::string_view* text, GlyphEntry* entry) {
  const std::size_t close = text->find(')');
  // Without a ')', the rest of the text is taken as the cluster and nothing follows it.
  std::string_view inside =
      text->substr(1, close == std::string_view::npos ? text->npos : close - 1);
  *text = close == std::string_view::npos ? std::string_view() : text->substr(close + 1);
  int units = 1, glyphs = 1;
  // A cluster with no readable count leaves the entry outside any cluster.
  if (!ReadCount(&inside, &units)) return;
  inside = TrimBlanks(inside);
  if (inside.starts_with(':')) {
    inside.remove_prefix(1);
    if (!ReadCount(&inside, &glyphs)) glyphs = 1;
  }
  entry->clusterStart = true;
  entry->codeUnits = units;
  // A glyph count of 0 is taken as 1.
  entry->glyphCount = std::max(glyphs, 1);
}

GlyphEntry ParseEntry(std::string_view text) {
  GlyphEntry entry;
  text = TrimBlanks(text);
  if (text.starts_with('(')) ReadCluster(&text, &entry);
  // The remaining fields are comma separated; an empty field keeps its default.
  for (int field = 0; field < 4; ++field) {
    const std::size_t comma = text.find(',');
    const std::string_view value = TrimBlanks(text.substr(0, comma));
    double number = 0;
    if (field == 0) {
      std::string_view rest = value;
      int index = -1;
      // The index counts only when the whole field is the number; "12x" leaves the index at -1.
      if (ReadCount(&rest, &index) && TrimBlanks(rest).empty()) entry.index = index;
    } else if (!value.empty() && ParseNumber(value, &number)) {
      if (field == 1) entry.advance = number;
      if (field == 2) entry.uOffset = number;
      if (field == 3) entry.vOffset = number;
    }
    // The loop ends after the fourth field, so a fifth field (flags) is never read.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return entry;
}

}  // namespace

std::vector<GlyphEntry> ParseIndices(std::string_view text, std::size_t maxEntries) {
  std::vector<GlyphEntry> entries;
  if (TrimBlanks(text).empty()) return entries;
  while (entries.size() < maxEntries) {
    const std::size_t semicolon = text.find(';');
    // A trailing ';' adds one more entry with all defaults, so "5;" gives two entries.
    entries.push_back(ParseEntry(text.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return entries;
}

}  // namespace kx::maker
