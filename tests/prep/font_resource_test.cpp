// The font of text overlays: measuring, the embedded font's bytes (one font out of a
// collection), its line metrics and glyphs, and the font part it writes.
#include "font_resource.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "com_apartment_test.h"
#include "cxd_exception.h"
#include "fake_parts.h"
#include "font_part_fakes.h"
#include "kx/utf16.h"
#include "page_streams.h"

namespace kx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of value big-endian, high byte first, as font tables store them.
void Put16(Bytes& out, unsigned value) {
  out.push_back(std::uint8_t(value >> 8));
  out.push_back(std::uint8_t(value));
}
// Writes the high half and then the low half, so 0x00010000 becomes the bytes 00 01 00 00.
void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}
// Overwrites four bytes in place, big-endian; at + 4 must not pass the end of out, since nothing
// is inserted.
void Set32(Bytes& out, std::size_t at, std::uint32_t value) {
  Bytes word;
  Put32(word, value);
  std::copy(word.begin(), word.end(), out.begin() + at);
}

// The tag is copied as-is into the table record, so it must be four characters.
struct Table {
  std::string tag;
  Bytes bytes;
};

// An offset table, its records and the tables, placed from base on (for collections).
Bytes MakeFont(const std::vector<Table>& tables, std::size_t base = 0) {
  Bytes font;
  // The sfnt version for TrueType outlines, followed by the table count.
  Put32(font, 0x00010000);
  Put16(font, unsigned(tables.size()));
  // searchRange, entrySelector and rangeShift are left zero.
  Put16(font, 0), Put16(font, 0), Put16(font, 0);
  // The first table starts after the 12-byte header and one 16-byte record per table; base is
  // added because table offsets in a collection count from the start of the whole file. Three
  // tables at base 0 put the first at 12 + 48 = 60.
  std::size_t position = base + 12 + 16 * tables.size();
  for (const Table& table : tables) {
    font.insert(font.end(), table.tag.begin(), table.tag.end());
    // The checksum is left zero.
    Put32(font, 0);
    Put32(font, std::uint32_t(position));
    Put32(font, std::uint32_t(table.bytes.size()));
    // Tables are packed without padding, so a 30-byte OS/2 followed by head puts head 30 bytes
    // later.
    position += table.bytes.size();
  }
  // Table bytes go in the same order as their records, which keeps each record's offset pointing
  // at its own table.
  for (const Table& table : tables) font.insert(font.end(), table.bytes.begin(), table.bytes.end());
  return font;
}

// Only strikeout size (offset 26) and position (offset 28) are set, in 30 bytes; a 29-byte OS/2 in
// the test below gives defaults.
Table Os2(int strikeoutSize, int strikeoutPosition) {
  Bytes bytes(30);
  bytes[26] = std::uint8_t(strikeoutSize >> 8), bytes[27] = std::uint8_t(strikeoutSize);
  bytes[28] = std::uint8_t(strikeoutPosition >> 8), bytes[29] = std::uint8_t(strikeoutPosition);
  return {"OS/2", bytes};
}
// Only unitsPerEm at offset 18 is set.
Table Head(int unitsPerEm) {
  Bytes bytes(54);
  bytes[18] = std::uint8_t(unitsPerEm >> 8), bytes[19] = std::uint8_t(unitsPerEm);
  return {"head", bytes};
}
// Underline position at offset 8 and thickness at offset 10; a negative value is written as its
// two's complement, so -300 becomes 0xFE 0xD4.
Table Post(int position, int thickness) {
  Bytes bytes(32);
  bytes[8] = std::uint8_t(position >> 8), bytes[9] = std::uint8_t(position);
  bytes[10] = std::uint8_t(thickness >> 8), bytes[11] = std::uint8_t(thickness);
  return {"post", bytes};
}
// A name table with one Windows Unicode full name.
Table Name(std::u16string_view fullName) {
  Bytes bytes;
  // Format 0, one record, and string storage at 18: a 6-byte header plus one 12-byte record.
  Put16(bytes, 0), Put16(bytes, 1), Put16(bytes, 6 + 12);
  // Platform 3, encoding 1, language 0x409, name ID 4, the full name.
  Put16(bytes, 3), Put16(bytes, 1), Put16(bytes, 0x409), Put16(bytes, 4);
  // Length in bytes and offset 0 into the string storage.
  Put16(bytes, unsigned(2 * fullName.size())), Put16(bytes, 0);
  // The name follows as big-endian UTF-16 units, so the table is 18 + 2 × length bytes: 13
  // characters give 44.
  for (char16_t c : fullName) Put16(bytes, c);
  return {"name", bytes};
}

TEST(FontLineMetrics, ComeFromOs2HeadAndPostOrAllDefault) {
  const LineMetrics defaults;
  // Each metric is its font-unit value over unitsPerEm: 500/2000 = 0.25, 100/2000 = 0.05,
  // -300/2000 = -0.15, 150/2000 = 0.075; one missing table, a zero em or a short OS/2 gives all
  // defaults, never a mix.
  struct Case {
    const char* name;
    std::vector<Table> tables;
    LineMetrics expected;
  } cases[] = {
      {"all three", {Os2(100, 500), Head(2000), Post(-300, 150)}, {0.25f, 0.05f, -0.15f, 0.075f}},
      {"no post", {Os2(100, 500), Head(2000)}, defaults},
      {"no OS/2", {Head(2000), Post(-300, 150)}, defaults},
      {"no head", {Os2(100, 500), Post(-300, 150)}, defaults},
      {"zero em", {Os2(100, 500), Head(0), Post(-300, 150)}, defaults},
      {"short OS/2", {{"OS/2", Bytes(29)}, Head(2000), Post(-300, 150)}, defaults},
  };
  for (const Case& c : cases) {
    LineMetrics metrics = ReadFontLineMetrics(MakeFont(c.tables));
    EXPECT_FLOAT_EQ(metrics.strikeoutPosition, c.expected.strikeoutPosition) << c.name;
    EXPECT_FLOAT_EQ(metrics.strikeoutThickness, c.expected.strikeoutThickness) << c.name;
    EXPECT_FLOAT_EQ(metrics.underlinePosition, c.expected.underlinePosition) << c.name;
    EXPECT_FLOAT_EQ(metrics.underlineThickness, c.expected.underlineThickness) << c.name;
  }
  // The defaults are pinned here because the missing-table cases above compare against them.
  EXPECT_FLOAT_EQ(defaults.underlinePosition, -0.28125f);
  EXPECT_FLOAT_EQ(defaults.strikeoutPosition, 0.052083336f);
  // A table record pointing past the end is not read.
  Bytes cut = MakeFont({Os2(100, 500), Head(2000), Post(-300, 150)});
  // Post is the last table, so cutting the last byte leaves its record reaching one byte past the
  // end of the data.
  cut.resize(cut.size() - 1);
  EXPECT_FLOAT_EQ(ReadFontLineMetrics(cut).underlinePosition, -0.28125f);
}

TEST(FontGlyphs, AreFoundInAFormat12MapOfAnyEncodingRecord) {
  // Record 0: a format 4 subtable; record 1: format 12 placed after a gap.
  Bytes cmap;
  // cmap version 0 with two encoding records.
  Put16(cmap, 0), Put16(cmap, 2);
  // Record (3,1) points at offset 20, where a format 4 subtable is placed.
  Put16(cmap, 3), Put16(cmap, 1), Put32(cmap, 20);
  // Record (3,10) points at offset 40, where the format 12 subtable is placed.
  Put16(cmap, 3), Put16(cmap, 10), Put32(cmap, 40);
  cmap.resize(20);
  // Only the format and length of the format 4 subtable are written; the resize below fills the
  // rest with zeros up to the format 12 subtable.
  Put16(cmap, 4), Put16(cmap, 16);
  cmap.resize(40);
  // Format 12, reserved 0, length 16 + 24 (the 16-byte header plus two 12-byte groups), language
  // 0, two groups.
  Put16(cmap, 12), Put16(cmap, 0), Put32(cmap, 16 + 24), Put32(cmap, 0), Put32(cmap, 2);
  // Each group is start code, end code and first glyph: A to Z begin at glyph 3.
  Put32(cmap, 0x41), Put32(cmap, 0x5A), Put32(cmap, 3);
  Put32(cmap, 0x1D400), Put32(cmap, 0x1D433), Put32(cmap, 900);
  Bytes font = MakeFont({{"cmap", cmap}});

  std::uint32_t glyph = 0;
  // 0x1D401 is one past its group's start, so 900 + 1 = 901.
  EXPECT_TRUE(FindFormat12Glyph(font, 0x1D401, &glyph));
  EXPECT_EQ(glyph, 901u);
  // 'C' is two past 'A', so 3 + 2 = 5.
  EXPECT_TRUE(FindFormat12Glyph(font, U'C', &glyph));
  EXPECT_EQ(glyph, 5u);
  // 0x1F600 lies in neither group.
  EXPECT_FALSE(FindFormat12Glyph(font, 0x1F600, &glyph));
  // A font with no cmap table finds nothing.
  EXPECT_FALSE(FindFormat12Glyph(MakeFont({Head(1000)}), U'A', &glyph));
  // A group count beyond the subtable is cut to what it holds.
  Set32(cmap, 40 + 12, 0x7FFFFFFF);
  EXPECT_FALSE(FindFormat12Glyph(MakeFont({{"cmap", cmap}}), 0x10FFFF, &glyph));
}

// Two fonts, each with its full name, in one collection.
Bytes MakeCollection() {
  Bytes collection;
  // Collection header: the tag, version 1.0 and two fonts.
  collection.insert(collection.end(), {'t', 't', 'c', 'f'});
  Put32(collection, 0x00010000);
  Put32(collection, 2);
  // Two offset slots are reserved here and filled once each font's position is known.
  Put32(collection, 0), Put32(collection, 0);
  // The first font is built at base 20, the header size, so its table offsets count from the start
  // of the collection.
  Bytes first = MakeFont({Name(u"Kex Sans"), Post(-100, 50)}, collection.size());
  Set32(collection, 12, std::uint32_t(collection.size()));
  collection.insert(collection.end(), first.begin(), first.end());
  // The first font is 44 bytes of header and records, a 34-byte name table and a 32-byte post
  // table, so the second starts at 20 + 110 = 130.
  Bytes second = MakeFont({Name(u"Kex Sans Bold"), Head(1000), Os2(50, 250), Post(-200, 80)},
                          collection.size());
  Set32(collection, 16, std::uint32_t(collection.size()));
  collection.insert(collection.end(), second.begin(), second.end());
  return collection;
}

TEST(CollectionFont, IsTakenOutByFullNameWithItsTablesMovedUp) {
  Bytes collection = MakeCollection();
  // A leading "@" on the face name picks the same font as the plain name.
  for (std::u16string_view face : {u"Kex Sans Bold", u"@Kex Sans Bold"}) {
    Bytes font;
    ASSERT_EQ(ExtractCollectionFont(collection, face, &font), S_OK);
    // The four tables follow their records at 12 + 16 * 4, each on a four-byte boundary.
    ASSERT_EQ(font[5], 4);
    const std::size_t firstTable = 12 + 16 * 4;
    // The first record's offset field sits at 12 + 8; its low two bytes show the first table right
    // after the four records, at 76.
    EXPECT_EQ(font[12 + 8 + 2] << 8 | font[12 + 8 + 3], firstTable);
    // The 44-byte name table, then 54, 30 and 32 bytes: 54 and 30 padded to 56 and 32.
    EXPECT_EQ(font.size(), firstTable + 44 + 56 + 32 + 32);
    // The extracted second font has Os2(50, 250), Head(1000) and Post(-200, 80): 250/1000 = 0.25
    // and -200/1000 = -0.2.
    LineMetrics metrics = ReadFontLineMetrics(font);
    EXPECT_FLOAT_EQ(metrics.strikeoutPosition, 0.25f);
    EXPECT_FLOAT_EQ(metrics.underlinePosition, -0.2f);
  }
  Bytes font;
  ASSERT_EQ(ExtractCollectionFont(collection, u"Kex Sans", &font), S_OK);
  EXPECT_FLOAT_EQ(ReadFontLineMetrics(font).underlinePosition, -0.28125f) << "no head: defaults";
  // The full name must match exactly: neither a prefix nor a longer name is found.
  EXPECT_EQ(ExtractCollectionFont(collection, u"Kex", &font), E_FAIL);
  EXPECT_EQ(ExtractCollectionFont(collection, u"Kex Sans Bolder", &font), E_FAIL);
  // With the font count past the offsets present, even a name that exists fails.
  Set32(collection, 8, 0x7FFF);  // more fonts than offsets
  EXPECT_EQ(ExtractCollectionFont(collection, u"Kex Sans", &font), E_FAIL);
}

// Parameters for a text watermark in the given face and size; Arial at 72 unless told otherwise.
OverlayParams Watermark(std::u16string text, std::u16string face = u"Arial", int size = 72) {
  OverlayParams params;
  params.kind = kWatermarkOverlay;
  params.watermark.watermark = 1;
  params.chosenItem.type = kWatermarkText;
  params.chosenItem.text = std::move(text);
  params.chosenItem.fontName = std::move(face);
  params.chosenItem.fontSize = size;
  return params;
}

// Turns the CXDException a failing constructor throws into its HRESULT, so tests compare codes;
// S_OK when construction succeeds.
HRESULT Construct(const OverlayParams& params) {
  try {
    FontResource resource(params);
    return S_OK;
  } catch (const CXDException& error) {
    return error.hr;
  }
}

TEST(FontResource, MeasuresEachCharacterPositionAndTheWholeText) {
  // A character outside the basic plane and two inside: three positions over four units.
  FontResource resource(Watermark(u"A\U0001D538B", u"DejaVu Sans", 36));
  // The surrogate pair counts as one position, so three advances, not four.
  ASSERT_EQ(resource.Advances().size(), 3u);
  int sum = 0;
  for (int advance : resource.Advances()) {
    EXPECT_GT(advance, 0);
    sum += advance;
  }
  // The text's width is the sum of its advances, and its height is the font's line height.
  EXPECT_EQ(resource.TextExtent().cx, sum);
  EXPECT_EQ(resource.TextExtent().cy, resource.TextMetrics().tmHeight);
  // At 96 pixels per inch, 36 × 96 / 72 = 48.
  EXPECT_GE(resource.TextMetrics().tmHeight, 48) << "36 points are 48 pixels";
  std::uint32_t glyph = 0;
  // DejaVu Sans maps the whole Unicode range in a format 12 table.
  ASSERT_EQ(resource.FindGlyphIndex(u"\U0001D538", &glyph), 1);
  EXPECT_GT(glyph, 0u);
  std::u16string key;
  ASSERT_EQ(resource.GetResourceKey(&key), S_OK);
  EXPECT_EQ(key, u"DejaVu Sans");
  // A null output answers E_POINTER.
  EXPECT_EQ(resource.GetResourceKey(nullptr), E_POINTER);
}

TEST(FontResource, MeasuresATextOncePerJob) {
  OverlayJobCache job;
  OverlayParams params = Watermark(u"CONFIDENTIAL");
  params.jobCache = &job;
  FontResource first(params);
  FontResource second(params);
  // Both resources refer to the same font bytes in the job cache, not to two copies.
  EXPECT_EQ(&second.FontData(), &first.FontData()) << "the bytes read once";
  EXPECT_EQ(second.Advances(), first.Advances());
  EXPECT_EQ(second.TextExtent().cx, first.TextExtent().cx);
  EXPECT_EQ(second.TextMetrics().tmAscent, first.TextMetrics().tmAscent);
  EXPECT_EQ(second.Text(), u"CONFIDENTIAL");

  // Another text, or the same in another size, is measured for itself.
  OverlayParams other = params;
  other.chosenItem.text = u"DRAFT";
  // Had the cached CONFIDENTIAL measurement been reused, these widths would be equal, not smaller.
  EXPECT_LT(FontResource(other).TextExtent().cx, first.TextExtent().cx);
  other = params;
  other.chosenItem.fontSize = 36;
  EXPECT_LT(FontResource(other).TextExtent().cx, first.TextExtent().cx);
}

TEST(FontResource, EmbedsTheRegularFaceForBoldAndItalicText) {
  FontResource regular(Watermark(u"CONFIDENTIAL"));
  OverlayParams styled = Watermark(u"CONFIDENTIAL");
  styled.chosenItem.bold = 1;
  styled.chosenItem.italic = 1;
  FontResource boldItalic(styled);
  // Bold italic is measured wider, yet the bytes embedded are the same regular face.
  EXPECT_GT(boldItalic.TextExtent().cx, regular.TextExtent().cx);
  EXPECT_EQ(boldItalic.FontData(), regular.FontData());
  // The size check keeps the equality above from passing on two empty fonts.
  ASSERT_GT(regular.FontData().size(), 1000u);
  // Arial stands for its metric-compatible font, whose post table has its own underline.
  EXPECT_NE(regular.Lines().underlinePosition, LineMetrics{}.underlinePosition);
  // A negative underline position lies below the baseline.
  EXPECT_LT(regular.Lines().underlinePosition, 0);
}

TEST(FontResource, AcceptsFaceNamesUpToThirtyOneCharacters) {
  const std::u16string name31(31, u'K');
  // 31 characters are accepted; 32 and an empty name are refused.
  EXPECT_EQ(Construct(Watermark(u"x", name31)), S_OK) << "an unknown face falls back";
  EXPECT_EQ(Construct(Watermark(u"x", name31 + u"K")), E_INVALIDARG);
  EXPECT_EQ(Construct(Watermark(u"x", u"")), E_INVALIDARG);
  OverlayParams bitmap = Watermark(u"x");
  bitmap.chosenItem.type = kWatermarkBitmap;
  // An item of bitmap type is refused as well.
  EXPECT_EQ(Construct(bitmap), E_INVALIDARG);
}

TEST(FontResource, NamesItsPartAfterAFreshGuid) {
  FontResource first(Watermark(u"x"));
  FontResource second(Watermark(u"x"));
  std::u16string a, b;
  ASSERT_EQ(first.GetPartUri(&a), S_OK);
  ASSERT_EQ(second.GetPartUri(&b), S_OK);
  // Uppercase hex in 8-4-4-4-12 groups, at the root, with the .odttf extension.
  const std::regex guidName(
      "/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.odttf");
  EXPECT_TRUE(std::regex_match(Utf16ToUtf8(a), guidName)) << Utf16ToUtf8(a);
  // Each resource draws its own GUID, so two resources never share a part name.
  EXPECT_NE(a, b);
}

using FontResourcePart = test::ComApartmentTest;

TEST_F(FontResourcePart, WritesItsPlainBytesToAnObfuscatedFontPart) {
  FontResource resource(Watermark(u"CONFIDENTIAL"));
  auto part = MakeComObject<test::RecordingFontPart>();
  auto stream = MakeComObject<test::RecordingWriteStream>();
  ASSERT_EQ(resource.WritePart(static_cast<IPartFont*>(part.Get()), stream.Get()), S_OK);
  EXPECT_EQ(part->contentType, "application/vnd.ms-package.obfuscated-opentype");
  EXPECT_EQ(part->options, Font_Obfusticate);
  const auto& data = resource.FontData();
  EXPECT_EQ(stream->bytes, std::string(data.begin(), data.end()));
  // Each write is at most 64 KiB, and more than one write shows that this font is split into
  // chunks.
  for (ULONG size : stream->writeSizes) EXPECT_LE(size, 65536u);
  EXPECT_GT(stream->writeSizes.size(), 1u);

  auto page = MakeComObject<test::FakeFixedPage>(u"/p.fpage");
  // A page where a font part is expected answers E_NOINTERFACE.
  EXPECT_EQ(resource.WritePart(static_cast<IFixedPage*>(page.Get()), stream.Get()), E_NOINTERFACE);
  auto failing = MakeComObject<test::RecordingWriteStream>();
  // The stream is set to fail a write, and WritePart hands back its E_FAIL.
  failing->failOnCall = 1;
  EXPECT_EQ(resource.WritePart(static_cast<IPartFont*>(part.Get()), failing.Get()), E_FAIL);
}

}  // namespace
}  // namespace kx
