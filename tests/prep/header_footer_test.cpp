// The header/footer line: what a ticket asks for, the composed text, and its markup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "compose_overlay_text.h"
#include "font_part_fakes.h"
#include "header_footer_overlay.h"
#include "kx/spooler_control.h"
#include "kx/unique_bstr.h"
#include "kx/user_token.h"
#include "kx/utf16.h"
#include "property_bag.h"
#include "read_page_header_footer.h"
#include "text_template.h"
#include "ticket_fixture.h"
#include "winspool.h"
#include "winuser.h"

namespace kx {
namespace {

using ::testing::HasSubstr;

// Reads the whole example file from KX_EXAMPLES_DIR as bytes and converts it from UTF-8 to UTF-16.
std::u16string ReadExample(const char* name) {
  std::ifstream file(std::string(KX_EXAMPLES_DIR "/") + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return Utf8ToUtf16(bytes.str());
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  // The search resumes one past each hit, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Builds one private option with a StringFormat template and, when withCodes is set, a DataFormat
// code string; withCodes = false leaves the codes out.
std::u16string Format(std::u16string_view option, std::u16string_view pattern,
                      std::u16string_view codes, bool withCodes = true) {
  std::u16string xml = u"<psf:Option name=\"kx:" + std::u16string(option) +
                       u"\"><psf:ScoredProperty name=\"kx:StringFormat\"><psf:Value "
                       u"xsi:type=\"xsd:string\">" +
                       std::u16string(pattern) + u"</psf:Value></psf:ScoredProperty>";
  if (withCodes) {
    xml += u"<psf:ScoredProperty name=\"kx:DataFormat\"><psf:Value xsi:type=\"xsd:string\">" +
           std::u16string(codes) + u"</psf:Value></psf:ScoredProperty>";
  }
  return xml + u"</psf:Option>";
}

class HeaderFooterReadTest : public test::ComApartmentTest {
 protected:
  // dom_ holds the last loaded ticket and each Read replaces it; a failing read fails the test but
  // still returns the settings.
  HeaderFooterSettings Read(const std::u16string& xml) {
    dom_ = test::LoadTicketDom(xml);
    PrintTicketDocument document(TicketRoot::PrintTicket, test::kPrivateNamespace, dom_.Get());
    HeaderFooterSettings settings;
    EXPECT_EQ(ReadPageHeaderFooter(document, &settings), S_OK);
    return settings;
  }
  ComPtr<IXMLDOMDocument2> dom_;
};

TEST_F(HeaderFooterReadTest, ReadsEveryOptionAndTheDataOfTheExampleHeader) {
  // The header example switches date and time off and asks for custom text at the top left, with a
  // background and its own font settings.
  const HeaderFooterSettings header = Read(ReadExample("header-custom-text.xml"));
  EXPECT_EQ(header.headerFooter, 1);
  EXPECT_EQ(header.dateFormat, kDateTimeNone);
  EXPECT_EQ(header.timeFormat, kDateTimeNone);
  EXPECT_EQ(header.idPrint, kIdCustom);
  EXPECT_EQ(header.positionX, kLineLeft);
  EXPECT_EQ(header.positionY, kLineTop);
  EXPECT_EQ(header.background, 1);
  EXPECT_EQ(header.customName, u"Kexley internal draft");
  EXPECT_EQ(header.bold, 1);
  EXPECT_EQ(header.underline, 1);
  EXPECT_EQ(header.fontSize, 14);
  EXPECT_EQ(header.fontColor, 128);
  EXPECT_EQ(header.backgroundColor, 0xFFFFC0);

  const HeaderFooterSettings footer = Read(ReadExample("footer-date-time-user.xml"));
  EXPECT_EQ(footer.dateFormat, 6);
  // Each code letter fills one conversion in order: W and M give the weekday and month names for
  // the two %s, d and y the day and year.
  EXPECT_EQ(footer.dateTemplate, u"%s, %s %d, %d");
  EXPECT_EQ(footer.dateCodes, u"WMdy");
  EXPECT_EQ(footer.timeFormat, 2);
  EXPECT_EQ(footer.timeCodes, u"HmA");
  EXPECT_EQ(footer.idPrint, kIdUserName);
  EXPECT_EQ(footer.positionX, kLineCenter);
  EXPECT_EQ(footer.positionY, kLineBottom);
}

TEST_F(HeaderFooterReadTest, StopsTheFontGroupAtItsFirstMissingValue) {
  // No FontBoldStyle: it and everything after it keep their defaults.
  const std::u16string xml = test::TicketXml(
      u"<psf:Property name=\"kx:PageHeaderFooterData\"><psf:Property name=\"kx:FontSettings\">"
      u"<psf:Property name=\"kx:FontName\"><psf:Value xsi:type=\"xsd:string\">Courier New"
      u"</psf:Value></psf:Property><psf:Property name=\"kx:FontCharSet\"><psf:Value "
      u"xsi:type=\"xsd:integer\">513</psf:Value></psf:Property><psf:Property "
      u"name=\"kx:FontItalicStyle\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value>"
      u"</psf:Property><psf:Property name=\"kx:FontSize\"><psf:Value xsi:type=\"xsd:integer\">"
      u"30</psf:Value></psf:Property></psf:Property><psf:Property name=\"kx:BackgroudColor\">"
      u"<psf:Value xsi:type=\"xsd:integer\">255</psf:Value></psf:Property></psf:Property>");
  const HeaderFooterSettings settings = Read(xml);
  EXPECT_EQ(settings.fontName, u"Courier New");
  // 513 is 0x201, whose low 8 bits are 1.
  EXPECT_EQ(settings.characterSet, 1) << "the low 8 bits";
  // Italic is read because it comes before the missing bold value.
  EXPECT_EQ(settings.italic, 1);
  // FontSize is in the ticket but after the missing value, so the default 11 stays.
  EXPECT_EQ(settings.fontSize, 11);
  // The background colour is outside the font group and is still read.
  EXPECT_EQ(settings.backgroundColor, 255);
  // Without the PageHeaderFooter feature the line stays off.
  EXPECT_EQ(settings.headerFooter, 0);
}

TEST_F(HeaderFooterReadTest, ADateOrTimeWithoutBothTemplatesIsOffAndUnknownOptionsChangeNothing) {
  // Builds a ticket that switches the line with onOption, nests a DateFormat feature holding the
  // given option, and asks for PositionY Middle.
  const auto read = [&](std::u16string_view dateOption, bool withCodes,
                        std::u16string_view onOption) {
    return Read(test::TicketXml(
        u"<psf:Feature name=\"kx:PageHeaderFooter\"><psf:Option name=\"" +
        std::u16string(onOption) + u"\"/><psf:Feature name=\"kx:DateFormat\">" +
        Format(dateOption, u"%d", u"y", withCodes) +
        u"</psf:Feature><psf:Feature name=\"kx:PositionY\"><psf:Option name=\"kx:Middle\"/>"
        u"</psf:Feature></psf:Feature>"));
  };
  HeaderFooterSettings settings = read(u"Type4", true, u"kx:On");
  EXPECT_EQ(settings.headerFooter, 1);
  // Option Type4 reads as format 3, and its template is kept.
  EXPECT_EQ(settings.dateFormat, 3);
  EXPECT_EQ(settings.dateTemplate, u"%d");
  // Middle is read as bottom.
  EXPECT_EQ(settings.positionY, kLineBottom);

  // With no codes the date is off and its template is cleared.
  settings = read(u"Type4", false, u"kx:On");
  EXPECT_EQ(settings.dateFormat, kDateTimeNone);
  EXPECT_EQ(settings.dateTemplate, u"");

  settings = read(u"Type9", true, u"psk:On");
  EXPECT_EQ(settings.dateFormat, kDateTimeNone) << "not in the list";
  EXPECT_EQ(settings.headerFooter, 0) << "only a private option switches the line on";
}

TEST(TextTemplate, FormatsCheckedTemplatesAndRefusesTheRest) {
  // A fourth argument left unset is 0, as the "%d %d %d %d" case shows.
  TemplateArguments numbers;
  numbers[0].number = 2024;
  numbers[1].number = 3;
  numbers[2].number = 5;
  TemplateArguments named = numbers;
  // The first argument becomes a name, for the cases whose template wants a string.
  named[0] = {true, 0, u"Tuesday"};
  // "%-5d|%+d %x%%" gives "2024 |+3 5%": left-justified in five, a forced sign, hex and a literal
  // percent; at most four conversions are taken, and width or precision 100, %n, %f, %*, length
  // modifiers and positional arguments are refused.
  const struct {
    std::u16string_view pattern;
    bool named;
    const char16_t* expected;  // null: the template fails its check
  } cases[] = {
      {u"%d/%02d/%02d", false, u"2024/03/05"},
      {u"%-5d|%+d %x%%", false, u"2024 |+3 5%"},
      {u"%s, %d", true, u"Tuesday, 3"},
      {u"%.3s", true, u"Tue"},
      {u"%d %d %d %d", false, u"2024 3 5 0"},
      {u"%d %d %d %d %d", false, nullptr},  // a fifth conversion
      {u"%s", false, nullptr},              // a number as a string
      {u"%d", true, nullptr},               // a name as a number
      {u"%n", false, nullptr},
      {u"%f", false, nullptr},
      {u"%*d", false, nullptr},
      {u"%100d", false, nullptr},
      {u"%.100s", true, nullptr},
      {u"%ld", false, nullptr},
      {u"%1$d", false, nullptr},
      {u"%", false, nullptr},
  };
  for (const auto& c : cases) {
    // Preset so a refused template can be seen to leave the output untouched.
    std::u16string text = u"unchanged";
    const bool formatted = FormatTextTemplate(c.pattern, c.named ? named : numbers, &text);
    EXPECT_EQ(formatted, c.expected != nullptr) << Utf16ToUtf8(c.pattern);
    EXPECT_EQ(text, c.expected ? c.expected : u"unchanged") << Utf16ToUtf8(c.pattern);
  }
  // A 300-character template is refused; the null output means the call must return before writing
  // anything.
  EXPECT_FALSE(FormatTextTemplate(std::u16string(300, u'x'), numbers, nullptr));
}

// A printer whose driver files are the build's, and the pipeline's property bag for it.
class HeaderFooterLine : public test::ComApartmentTest {
 protected:
  // Fixes the locale so names come out in English, registers a printer whose driver directory is
  // the build's and opens it, then gives the property bag the language library name and the
  // DataTimeID bases.
  void SetUp() override {
    test::ComApartmentTest::SetUp();
    setenv("LC_ALL", "en_US.UTF-8", 1);
    SpoolerPrinter registered;
    registered.name = kPrinter;
    registered.driverDirectory = Utf8ToUtf16(KX_DRIVER_DIR);
    // The printer must be registered before OpenPrinterW can open it by name.
    ASSERT_EQ(RegisterPrinter(registered), S_OK);
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    bag_->SetString(u"LangDllName64", u"KXLANG.DLL");
    bag_->SetString(u"DataTimeID", u"100,110,120,140,140");
  }
  // Undoes SetUp in reverse order, so the next test registers the printer afresh.
  void TearDown() override {
    ClosePrinter(printer_);
    RemovePrinter(kPrinter);
    unsetenv("LC_ALL");
    test::ComApartmentTest::TearDown();
  }

  // Tuesday, 5 March 2024, 13:07:09.
  OverlayParams Line(std::u16string dateTemplate, std::u16string dateCodes,
                     std::u16string timeTemplate, std::u16string timeCodes) {
    OverlayParams params;
    params.kind = kHeaderFooterOverlay;
    params.printerHandle = printer_;
    params.userToken = token_.Handle();
    params.propertyBag = ComPtr<IPrintPipelinePropertyBag>(bag_.Get());
    // SYSTEMTIME order: year, month, day of week (2 is Tuesday, counting from Sunday as 0), day,
    // hour, minute, second, milliseconds.
    params.jobTime = {2024, 3, 2, 5, 13, 7, 9, 0};
    HeaderFooterSettings& line = params.headerFooter;
    line.headerFooter = 1;
    // An empty code string switches its part off; any other selects format 0 with the given
    // template.
    line.dateFormat = dateCodes.empty() ? kDateTimeNone : 0;
    line.timeFormat = timeCodes.empty() ? kDateTimeNone : 0;
    line.dateTemplate = std::move(dateTemplate);
    line.dateCodes = std::move(dateCodes);
    line.timeTemplate = std::move(timeTemplate);
    line.timeCodes = std::move(timeCodes);
    return params;
  }
  // Only the custom text, with date and time off.
  OverlayParams Custom(std::u16string text) {
    OverlayParams params = Line(u"", u"", u"", u"");
    params.headerFooter.idPrint = kIdCustom;
    params.headerFooter.customName = std::move(text);
    return params;
  }
  static std::u16string Compose(const OverlayParams& params, HRESULT expected = S_OK) {
    std::u16string text = u"<none>";
    EXPECT_EQ(ComposeOverlayText(params, &text), expected);
    return text;
  }

  static constexpr char16_t kPrinter[] = u"Header Footer Printer";
  HANDLE printer_ = nullptr;
  UserToken token_;
  ComPtr<pipeline::PropertyBag> bag_ = MakeComObject<pipeline::PropertyBag>();
};

TEST_F(HeaderFooterLine, FillsTheTemplatesFromTheJobTime) {
  // Year offsets: "y-2018" gives 2024 - 2018 = 6 and "y12" gives 2024 + 12 = 2036; date and time
  // are joined by one space, as in "5 09h05", and a refused template drops its own part only.
  const struct {
    const char16_t* dateTemplate;
    const char16_t* dateCodes;
    const char16_t* timeTemplate;
    const char16_t* timeCodes;
    WORD hour, minute, second;
    const char16_t* expected;
  } cases[] = {
      {u"%d/%02d/%02d", u"ymd", u"", u"", 13, 7, 9, u"2024/03/05"},
      {u"R%d.%d.%d", u"y-2018md", u"", u"", 13, 7, 9, u"R6.3.5"},
      {u"%d", u"y+10", u"", u"", 13, 7, 9, u"2024"},  // only a minus is a sign
      {u"%d", u"y12", u"", u"", 13, 7, 9, u"2036"},
      {u"%s, %s %d, %d", u"WMdy", u"", u"", 13, 7, 9, u"Tuesday, March 5, 2024"},
      {u"%s %d", u"wd", u"", u"", 13, 7, 9, u"Tue 5"},
      {u"", u"", u"%d:%02d %s", u"HmA", 0, 7, 0, u"12:07 AM"},
      {u"", u"", u"%d:%02d %s", u"Hma", 13, 7, 0, u"1:07 PM"},
      {u"", u"", u"%02d:%02d:%02d", u"hms", 23, 59, 58, u"23:59:58"},
      {u"%d", u"d", u"%02dh%02d", u"hm", 9, 5, 0, u"5 09h05"},
      // A template that fails its check leaves out its part only.
      {u"%d%n", u"dd", u"%02d:%02d", u"hm", 9, 5, 0, u"09:05"},
      {u"%d", u"d", u"%s", u"hm", 9, 5, 0, u"5"},
  };
  for (const auto& c : cases) {
    OverlayParams params = Line(c.dateTemplate, c.dateCodes, c.timeTemplate, c.timeCodes);
    // Only the time of day changes per case; the date stays Tuesday, 5 March 2024.
    params.jobTime.wHour = c.hour;
    params.jobTime.wMinute = c.minute;
    params.jobTime.wSecond = c.second;
    EXPECT_EQ(Compose(params), c.expected) << Utf16ToUtf8(c.dateCodes) << Utf16ToUtf8(c.timeCodes);
  }
}

TEST_F(HeaderFooterLine, JoinsTheIdentificationAndNamesTheUser) {
  OverlayParams params = Line(u"%d", u"d", u"%d", u"h");
  params.headerFooter.idPrint = kIdCustom;
  params.headerFooter.customName = u"ABC";
  // Date, time and custom text are joined by single spaces; custom text alone has none before it.
  EXPECT_EQ(Compose(params), u"5 13 ABC");
  EXPECT_EQ(Compose(Custom(u"ABC")), u"ABC");

  params.headerFooter.idPrint = kIdUserName;
  params.jobInfo.defaultUserName = u"Ticket User";
  // The ticket's default user name comes first.
  EXPECT_EQ(Compose(params), u"5 13 Ticket User");
  params.jobInfo.defaultUserName.clear();
  const passwd* user = getpwuid(token_.uid);
  ASSERT_NE(user, nullptr);
  // Without it, the name is looked up from the token's uid.
  EXPECT_EQ(Compose(params), u"5 13 " + Utf8ToUtf16(user->pw_name));
  params.userToken = nullptr;
  // With no token either, the identification is left out and no space trails.
  EXPECT_EQ(Compose(params), u"5 13");
}

TEST_F(HeaderFooterLine, FailsWithoutTheDriverFilesOrAMonthName) {
  const OverlayParams named = Line(u"%s", u"M", u"", u"");
  OverlayParams params = named;
  params.printerHandle = nullptr;
  // Without a printer handle the driver files cannot be found.
  Compose(params, HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));

  // Four bases only: names are looked for from 0, where the library has none.
  bag_->SetString(u"DataTimeID", u",100,,110,120,140");
  Compose(named, HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
  bag_->SetString(u"DataTimeID", u",100,,110,120,140,140");
  // With one more base the month name is found.
  EXPECT_EQ(Compose(named), u"March");

  // Neither the named library nor the configuration file loads.
  bag_->SetString(u"LangDllName64", u"NOSUCH.DLL");
  Compose(named, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

class HeaderFooterDraw : public HeaderFooterLine {
 protected:
  // Each call attaches the overlay through consumer_ and the shared cache_ on a fresh page, then
  // draws on an 816 × 1056 page and returns the markup as UTF-8.
  std::string Markup(HeaderFooterOverlay& overlay, const float area[4]) {
    auto page = MakeComObject<test::StreamPage>("");
    EXPECT_EQ(overlay.AttachResource(consumer_.Get(), page.Get(), cache_), S_OK);
    const float size[2] = {816, 1056};
    EXPECT_EQ(overlay.Draw(size, area), S_OK);
    UniqueBstr text;
    EXPECT_EQ(overlay.GetMarkup(text.ResetAndGetAddressOf(), FALSE), S_OK);
    return Utf16ToUtf8(text.View());
  }
  // Collects every value of the attribute that is a plain decimal number, in document order; a
  // minus is allowed, an exponent is not.
  static std::vector<float> Numbers(const std::string& markup, const std::string& attribute) {
    std::vector<float> values;
    const std::regex pattern(attribute + "=\"(-?[0-9.]+)\"");
    for (auto it = std::sregex_iterator(markup.begin(), markup.end(), pattern);
         it != std::sregex_iterator(); ++it)
      values.push_back(std::stof((*it)[1]));
    return values;
  }
  // Makes the font parts and records their URIs, so a test can find the part its glyphs name.
  ComPtr<test::FontPartConsumer> consumer_ = MakeComObject<test::FontPartConsumer>();
  ResourcePartCache cache_;
};

TEST_F(HeaderFooterDraw, CentresOnThePageAndWidensItalicText) {
  const float area[4] = {24, 24, 768, 1008};
  for (const int italic : {0, 1}) {
    OverlayParams params = Custom(u"{Draft}");
    params.headerFooter.positionX = kLineCenter;
    params.headerFooter.positionY = kLineTop;
    params.headerFooter.italic = italic;
    params.headerFooter.fontSize = 11;  // em 15: italic widens by 7
    const FontResource font(params);
    const float width = static_cast<float>(font.TextExtent().cx + (italic ? 7 : 0));
    HeaderFooterOverlay overlay(params);
    const std::string markup = Markup(overlay, area);

    const std::vector<float> x = Numbers(markup, "OriginX");
    ASSERT_EQ(x.size(), 7u) << "one Glyphs per character";
    // Centred on the page width of 816, not on the imageable area: a width of 100 would start at
    // 358.
    EXPECT_NEAR(x[0], (816 - width) / 2, 0.01) << italic;
    for (std::size_t i = 1; i < x.size(); ++i)
      EXPECT_NEAR(x[i] - x[i - 1], font.Advances()[i - 1], 0.02);
    for (float y : Numbers(markup, "OriginY"))
      EXPECT_NEAR(y, 24 + font.TextMetrics().tmAscent, 0.01);
    // A leading "{" is written with the "{}" escape XPS asks for.
    EXPECT_THAT(markup, HasSubstr("UnicodeString=\"{}{\""));
    EXPECT_THAT(markup, HasSubstr("UnicodeString=\"D\""));
    EXPECT_THAT(markup, HasSubstr(italic ? "ItalicSimulation" : "StyleSimulations=\"None\""));
    // With no background, underline or strikeout, no Path is drawn.
    EXPECT_THAT(markup, Not(HasSubstr("<Path")));
  }
}

TEST_F(HeaderFooterDraw, PutsARightAlignedBottomLineOnItsBoxWithItsStrokes) {
  OverlayParams params = Custom(u"A\U0001D538B");
  HeaderFooterSettings& line = params.headerFooter;
  line.fontName = u"DejaVu Sans";
  line.background = 1;
  line.underline = 1;
  line.strikeout = 1;
  line.fontColor = 0x123456;
  line.backgroundColor = 0xFFFF00;
  const FontResource font(params);
  HeaderFooterOverlay overlay(params);
  const float area[4] = {24, 24, 768, 1008};
  const std::string markup = Markup(overlay, area);

  // The line ends at the area's right edge, 24 + 768 = 792, and starts one text width earlier.
  const float right = 24 + 768;
  const float left = right - static_cast<float>(font.TextExtent().cx);
  // The baseline sits one descent above the area's bottom at 1032, and the box spans ascent above
  // it and descent below.
  const float baseline = 24 + 1008 - static_cast<float>(font.TextMetrics().tmDescent);
  const float top = baseline - static_cast<float>(font.TextMetrics().tmAscent);
  const float bottom = baseline + static_cast<float>(font.TextMetrics().tmDescent);
  char box[200];
  snprintf(box, sizeof box,
           "<Path Data=\"M %.2f,%.2f L %.2f,%.2f %.2f,%.2f %.2f,%.2f z\" Fill=\"#FFFF00\"/>", left,
           bottom, left, top, right, top, right, bottom);
  EXPECT_THAT(markup, HasSubstr(box));
  const float em = 15;
  // A negative underline position times the 15-pixel em moves the line below the baseline; only
  // the start of its path and its thickness are checked.
  const float underline = baseline - font.Lines().underlinePosition * em;
  snprintf(box, sizeof box, "<Path Data=\"M %.2f,%.2f L %.2f,%.2f", left, underline, left,
           underline + font.Lines().underlineThickness * em);
  EXPECT_THAT(markup, HasSubstr(box));
  // The Indices value here is not a plain number, so none match.
  EXPECT_EQ(Numbers(markup, "Indices").size(), 0u);
  EXPECT_EQ(Count(markup, "<Path"), 3) << "box, underline, strikeout";
  // The text takes the font colour and the URI of the first part the consumer made.
  EXPECT_THAT(markup, HasSubstr("Fill=\"#123456\" FontUri=\"" +
                                Utf16ToUtf8(consumer_->created.at(0)) + "\""));

  // Three positions; the pen moves once for the pair, which names its glyph.
  const std::vector<float> x = Numbers(markup, "OriginX");
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], left, 0.01);
  // The third origin follows the first two advances, one of them for the pair.
  EXPECT_NEAR(x[2], left + font.Advances()[0] + font.Advances()[1], 0.02);
  std::uint32_t glyph = 0;
  ASSERT_EQ(font.FindGlyphIndex(u"\U0001D538", &glyph), 1);
  // "(2:1)" maps the pair's two UTF-16 units to the one glyph found for it.
  EXPECT_THAT(markup, HasSubstr("Indices=\"(2:1)" + std::to_string(glyph) + "\""));
  EXPECT_EQ(Count(markup, "Indices"), 1) << "only the pair has Indices";
}

TEST_F(HeaderFooterDraw, LaterPagesOfAJobTakeTheLineAsComposedAndDrawnBefore) {
  OverlayJobCache job;
  OverlayParams params = Line(u"%d/%02d", u"md", u"", u"");
  params.headerFooter.underline = 1;
  params.jobCache = &job;
  const float area[4] = {24, 24, 768, 1008};
  HeaderFooterOverlay first(params);
  const std::string drawn = Markup(first, area);
  HeaderFooterOverlay second(params);
  // A second overlay with the same job cache draws exactly the same markup.
  EXPECT_EQ(Markup(second, area), drawn);
  EXPECT_THAT(drawn, HasSubstr("UnicodeString=\"/\""));

  // What the line is made of changes it: another time, another place.
  params.jobTime.wMonth = 11;
  HeaderFooterOverlay later(params);
  // "%d/%02d" with codes "md" gives "11/05" in November, one Glyphs per character.
  EXPECT_EQ(Count(Markup(later, area), "<Glyphs"), 5) << "11/05";
  const float wider[4] = {0, 24, 816, 1008};
  HeaderFooterOverlay moved(params);
  const std::string movedMarkup = Markup(moved, wider);
  // A different area gives different markup.
  EXPECT_NE(movedMarkup, drawn);
  // March gives "3/05", four characters.
  EXPECT_EQ(Count(drawn, "<Glyphs"), 4) << "3/05";
}

TEST_F(HeaderFooterDraw, WaitsForItsFontPart) {
  HeaderFooterOverlay overlay(Custom(u"x"));
  const float size[2] = {816, 1056};
  const float area[4] = {0, 0, 816, 1056};
  // Drawing before AttachResource answers E_PENDING and draws nothing behind.
  EXPECT_EQ(overlay.Draw(size, area), E_PENDING);
  EXPECT_FALSE(overlay.DrawsBehind());
}

}  // namespace
}  // namespace kx
