/*
 * Checks the GDI text layer against one display DC at 96 pixels per inch: MulDiv rounding, text
 * extents and metrics, font fallback and GetFontData. SetUp creates the DC. Select builds a
 * TrueType-only font of a face and point size and selects it; on its first call it keeps the
 * object it displaced, so TearDown can put that back before deleting the last font. Width and
 * FontData then query whichever font is selected at that moment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows.h"
#include "wingdi.h"

namespace {

// "head" and "ttcf" as GetFontData takes them.
constexpr DWORD Tag(const char (&name)[5]) {
  // Packs the first character into the lowest byte and the fourth into the highest.
  return DWORD(BYTE(name[0])) | DWORD(BYTE(name[1])) << 8 | DWORD(BYTE(name[2])) << 16 |
         DWORD(BYTE(name[3])) << 24;
}

class GdiText : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr); }
  void TearDown() override {
    // The DC's original object goes back first, so font_ is no longer selected when it is deleted.
    if (previous_ || font_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
    DeleteDC(dc_);
  }

  void Select(const char16_t* face, LONG points, LONG weight = FW_NORMAL, BYTE italic = 0) {
    LOGFONTW logFont{};
    // A negative height asks for the em size rather than the cell height; at 96 pixels per inch,
    // 12 points give MulDiv(12, 96, 72) = 16 pixels.
    logFont.lfHeight = -MulDiv(points, GetDeviceCaps(dc_, LOGPIXELSY), 72);
    logFont.lfWeight = weight;
    logFont.lfItalic = italic;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    std::u16string name(face);
    std::memcpy(logFont.lfFaceName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    HFONT font = CreateFontIndirectW(&logFont);
    ASSERT_NE(font, nullptr);
    // The new font is selected before the old one is deleted, so the DC never holds a deleted
    // font; only the first call keeps what it displaced, which is the DC's own object.
    HGDIOBJ previous = SelectObject(dc_, font);
    if (font_) {
      DeleteObject(font_);
    } else {
      previous_ = previous;
    }
    font_ = font;
  }

  LONG Width(std::u16string_view text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.data(), int(text.size()), &size));
    return size.cx;
  }

  std::vector<BYTE> FontData(DWORD table) {
    DWORD size = GetFontData(dc_, table, 0, nullptr, 0);
    if (size == GDI_ERROR) return {};
    std::vector<BYTE> data(size);
    EXPECT_EQ(GetFontData(dc_, table, 0, data.data(), size), size);
    return data;
  }

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// 11 * 96 / 72 = 14.67 rounds to 15; -15 / 2 = -7.5 rounds away from zero to -8, whichever operand
// carries the sign; a zero denominator and 0x40000000 * 4, which overflows an int, both give -1.
TEST(MulDivTest, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    int number, numerator, denominator, expected;
  } cases[] = {{72, 96, 72, 96}, {11, 96, 72, 15},       {-5, 3, 2, -8}, {5, 3, -2, -8},
               {1, 1, 0, -1},    {0x40000000, 4, 1, -1}, {7, 0, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST_F(GdiText, TheDisplayIsNinetySixPixelsPerInchAndOnlyDeviceKnown) {
  ASSERT_NE(dc_, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSY), 96);
  EXPECT_EQ(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(dc_, u"x", 1, &size)) << "no font selected";
}

TEST_F(GdiText, ExtentIsTheSumOfTheCharactersAdvancesAndTheCellHeight) {
  Select(u"Arial", 12);
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &metrics));
  EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
  EXPECT_GE(metrics.tmHeight, 16);  // the em is 16 pixels
  EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - 16);
  EXPECT_EQ(metrics.tmWeight, FW_NORMAL);

  LONG sum = 0;
  // No kerning is expected: the word's width equals the sum of its characters' widths taken one at
  // a time.
  for (char16_t c : std::u16string_view(u"Watermark")) sum += Width({&c, 1});
  EXPECT_EQ(Width(u"Watermark"), sum);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"W", 1, &size));
  EXPECT_EQ(size.cy, metrics.tmHeight);
  EXPECT_GT(Width(u"W"), Width(u"i"));
}

TEST_F(GdiText, ASurrogatePairIsOneCharacter) {
  Select(u"DejaVu Sans", 20);
  const char16_t pair[] = u"\U0001D538";  // one character outside the basic plane
  // The pair's two code units are measured as one glyph, and putting it between a and b adds
  // nothing beyond the three widths.
  EXPECT_EQ(Width({pair, 2}) + Width(u"ab"), Width(u"a\U0001D538b"));
  EXPECT_GT(Width({pair, 2}), 0);
}

TEST_F(GdiText, BoldAndUnknownFacesResolveToRealFonts) {
  Select(u"Arial", 40);
  LONG regular = Width(u"CONFIDENTIAL");
  Select(u"Arial", 40, FW_BOLD);
  EXPECT_GT(Width(u"CONFIDENTIAL"), regular);
  Select(u"Liberation Sans", 40);
  EXPECT_EQ(Width(u"CONFIDENTIAL"), regular) << "Arial is its metric-compatible font";
  Select(u"No Such Face At All", 40);
  EXPECT_GT(Width(u"CONFIDENTIAL"), 0);
  Select(u"@Arial", 40);
  EXPECT_EQ(Width(u"CONFIDENTIAL"), regular);
}

TEST_F(GdiText, FontDataIsTheFileItsTablesAndNoCollection) {
  Select(u"Arial", 12);
  std::vector<BYTE> file = FontData(0);
  ASSERT_GT(file.size(), 1000u);
  EXPECT_EQ(std::vector<BYTE>(file.begin(), file.begin() + 4), (std::vector<BYTE>{0, 1, 0, 0}));
  std::vector<BYTE> head = FontData(Tag("head"));
  ASSERT_EQ(head.size(), 54u);
  EXPECT_EQ(head[12], 0x5F);  // the magic number 0x5F0F3CF5
  EXPECT_EQ(head[13], 0x0F);
  EXPECT_EQ(GetFontData(dc_, Tag("ttcf"), 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(dc_, Tag("none"), 0, nullptr, 0), GDI_ERROR);
  // An offset past the end fails, while one three bytes before the end clips the 8-byte read to
  // the 3 bytes that are left.
  EXPECT_EQ(GetFontData(dc_, 0, DWORD(file.size()) + 1, nullptr, 0), GDI_ERROR);
  BYTE tail[8];
  EXPECT_EQ(GetFontData(dc_, 0, DWORD(file.size()) - 3, tail, sizeof tail), 3u);
}

}  // namespace
