/*
 * Reads OpenType font bytes directly, with all values big-endian. ForEachTable walks one font's
 * table directory, passing only tables that lie within the bytes, and FindTable, the line metrics
 * reader and the cmap search build on it. ExtractCollectionFont picks the collection font whose
 * Windows Unicode full name matches the face and rebuilds it as a stand-alone file.
 * ReadFontLineMetrics scales strikeout and underline values to fractions of the em.
 */
#include "font_tables.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kx {
namespace {

std::uint32_t Be32(FontBytes bytes, std::size_t at) {
  const std::uint8_t* p = bytes.data() + at;
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint16_t Be16(FontBytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}
std::int16_t BeSigned16(FontBytes bytes, std::size_t at) {
  return static_cast<std::int16_t>(Be16(bytes, at));
}
bool Fits(FontBytes bytes, std::size_t at, std::size_t length) {
  // at plus length is never computed, since it could wrap for values read from the file.
  return at <= bytes.size() && length <= bytes.size() - at;
}

struct TableRecord {
  std::size_t recordAt;  // where the 16-byte record sits
  std::size_t offset;
  std::size_t length;
};

// The tables of the font whose offset table starts at start, each within the bytes; stops
// early when fn returns false.
template <class Fn>
void ForEachTable(FontBytes bytes, std::size_t start, Fn&& fn) {
  if (!Fits(bytes, start, 12)) return;
  // The table count sits at byte 4 of the offset table and the 16-byte records start at byte 12;
  // each record's offset is at +8 and its length at +12.
  std::size_t tables = Be16(bytes, start + 4);
  if (!Fits(bytes, start + 12, 16 * tables)) return;
  for (std::size_t i = 0; i < tables; ++i) {
    std::size_t at = start + 12 + 16 * i;
    TableRecord record{at, Be32(bytes, at + 8), Be32(bytes, at + 12)};
    // A table outside the bytes is skipped, not treated as an error, so callers can see fewer
    // tables than the count.
    if (!Fits(bytes, record.offset, record.length)) continue;
    if (!fn(bytes.subspan(at, 4), record)) return;
  }
}

bool IsTag(FontBytes tag, const char (&name)[5]) { return std::memcmp(tag.data(), name, 4) == 0; }

std::optional<TableRecord> FindTable(FontBytes bytes, std::size_t start, const char (&name)[5]) {
  std::optional<TableRecord> found;
  ForEachTable(bytes, start, [&](FontBytes tag, const TableRecord& record) {
    if (IsTag(tag, name)) found = record;
    // Returning false stops the walk at the first match.
    return !found;
  });
  return found;
}

// Whether the "name" table holds a Windows Unicode full name equal to faceName.
bool HasFullName(FontBytes bytes, const TableRecord& name, std::u16string_view faceName) {
  FontBytes table = bytes.subspan(name.offset, name.length);
  if (table.size() < 6) return false;
  std::size_t count = Be16(table, 2);
  std::size_t strings = Be16(table, 4);
  if (!Fits(table, 6, 12 * count)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = 6 + 12 * i;
    // Only platform 3, encoding 1, name id 4 records count. Their strings are UTF-16 big-endian at
    // the string storage offset plus the record's own offset.
    if (Be16(table, at) != 3 || Be16(table, at + 2) != 1 || Be16(table, at + 6) != 4) continue;
    std::size_t length = Be16(table, at + 8);
    std::size_t offset = strings + Be16(table, at + 10);
    // The byte length must be exactly twice the face name's length, so a longer or shorter name
    // never matches; units are compared exactly.
    if (length != 2 * faceName.size() || !Fits(table, offset, length)) continue;
    bool same = true;
    for (std::size_t c = 0; same && c < faceName.size(); ++c) {
      same = Be16(table, offset + 2 * c) == faceName[c];
    }
    if (same) return true;
  }
  return false;
}

// The font whose offset table starts at start, as a file of its own: the tables follow the
// records in record order, each starting on a four-byte boundary as the format wants. Empty
// when a table lies outside the bytes.
std::vector<std::uint8_t> StandAlone(FontBytes bytes, std::size_t start) {
  std::size_t tables = Be16(bytes, start + 4);
  std::size_t headerSize = 12 + 16 * tables;
  std::vector<TableRecord> records;
  std::size_t total = headerSize;
  ForEachTable(bytes, start, [&](FontBytes, const TableRecord& record) {
    records.push_back(record);
    // Each table is rounded up to four bytes: a length of 10 takes 12.
    total += (record.length + 3) & ~std::size_t{3};
    return true;
  });
  if (records.size() != tables) return {};  // a table outside the bytes
  std::vector<std::uint8_t> font(bytes.begin() + start, bytes.begin() + start + headerSize);
  font.reserve(total);
  for (const TableRecord& record : records) {
    std::size_t position = font.size();
    // The offset field of the record's copy in the new header is rewritten with the table's new
    // position. With two tables the header is 44 bytes, so the first table lands at 44 and, at
    // length 10, the second at 56.
    std::uint8_t* offset = font.data() + (record.recordAt - start) + 8;
    offset[0] = static_cast<std::uint8_t>(position >> 24);
    offset[1] = static_cast<std::uint8_t>(position >> 16);
    offset[2] = static_cast<std::uint8_t>(position >> 8);
    offset[3] = static_cast<std::uint8_t>(position);
    font.insert(font.end(), bytes.begin() + record.offset,
                bytes.begin() + record.offset + record.length);
    // Zero bytes pad each table to the next four-byte boundary.
    font.resize((font.size() + 3) & ~std::size_t{3});
  }
  return font;
}

}  // namespace

LineMetrics ReadFontLineMetrics(FontBytes font) {
  std::optional<std::int16_t> strikeoutSize, strikeoutPosition, underlinePosition,
      underlineThickness;
  int unitsPerEm = 0;
  ForEachTable(font, 0, [&](FontBytes tag, const TableRecord& record) {
    // Each length check covers the last value read: OS/2 up to byte 30, head up to 20, post up to
    // 12.
    if (IsTag(tag, "OS/2") && record.length >= 30) {
      strikeoutSize = BeSigned16(font, record.offset + 26);
      strikeoutPosition = BeSigned16(font, record.offset + 28);
    } else if (IsTag(tag, "head") && record.length >= 20) {
      unitsPerEm = Be16(font, record.offset + 18);
    } else if (IsTag(tag, "post") && record.length > 11) {
      underlinePosition = BeSigned16(font, record.offset + 8);
      underlineThickness = BeSigned16(font, record.offset + 10);
    }
    return true;
  });
  LineMetrics metrics;
  // A zero unitsPerEm would divide by zero: such a font keeps the defaults.
  if (!strikeoutSize || !underlinePosition || unitsPerEm == 0) return metrics;
  const float em = static_cast<float>(unitsPerEm);
  // Values become fractions of the em: with 2048 units per em, a strikeout size of 102 gives about
  // 0.0498.
  metrics.strikeoutPosition = *strikeoutPosition / em;
  metrics.strikeoutThickness = *strikeoutSize / em;
  metrics.underlinePosition = *underlinePosition / em;
  metrics.underlineThickness = *underlineThickness / em;
  return metrics;
}

bool FindFormat12Glyph(FontBytes font, char32_t codePoint, std::uint32_t* glyph) {
  std::optional<TableRecord> cmap = FindTable(font, 0, "cmap");
  if (!cmap || cmap->length < 4) return false;
  FontBytes table = font.subspan(cmap->offset, cmap->length);
  std::size_t encodings = Be16(table, 2);
  if (!Fits(table, 4, 8 * encodings)) return false;
  // Every encoding record's subtable is looked at: subtables need not follow one another.
  for (std::size_t e = 0; e < encodings; ++e) {
    // Each encoding record is 8 bytes from byte 4; its last 4 bytes are the subtable offset,
    // relative to the cmap table.
    std::size_t at = Be32(table, 4 + 8 * e + 4);
    if (!Fits(table, at, 16) || Be16(table, at) != 12) continue;
    std::size_t length = Be32(table, at + 4);
    if (!Fits(table, at, length) || length < 16) continue;
    // The group count is capped by what the stated length can hold: 12 bytes per group after the
    // 16-byte header.
    std::size_t groups = std::min<std::size_t>(Be32(table, at + 12), (length - 16) / 12);
    for (std::size_t g = 0; g < groups; ++g) {
      std::size_t group = at + 16 + 12 * g;
      std::uint32_t start = Be32(table, group);
      std::uint32_t end = Be32(table, group + 4);
      if (start <= codePoint && codePoint <= end) {
        *glyph = Be32(table, group + 8) + (codePoint - start);
        return true;
      }
    }
    return false;
  }
  return false;
}

HRESULT ExtractCollectionFont(FontBytes collection, std::u16string_view faceName,
                              std::vector<std::uint8_t>* font) {
  if (!font) return E_POINTER;
  // A leading @ is dropped before matching, so that form of a face name finds the same font.
  if (!faceName.empty() && faceName.front() == u'@') faceName.remove_prefix(1);
  if (collection.size() < 12) return E_FAIL;
  std::size_t fonts = Be16(collection, 10);  // the low half of the big-endian count
  if (!Fits(collection, 12, 4 * fonts)) return E_FAIL;
  for (std::size_t i = 0; i < fonts; ++i) {
    // Each entry is an offset from the collection's start to one font's offset table.
    std::size_t start = Be32(collection, 12 + 4 * i);
    std::optional<TableRecord> name = FindTable(collection, start, "name");
    // The first font whose full name matches is taken. The result is E_FAIL when none matches or
    // when that font's tables do not all fit.
    if (name && HasFullName(collection, *name, faceName)) {
      *font = StandAlone(collection, start);
      return font->empty() ? E_FAIL : S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace kx
