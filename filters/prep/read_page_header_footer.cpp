/*
 * Fills a HeaderFooterSettings from the private PageHeaderFooter feature, its private sub-features
 * and the private PageHeaderFooterData property. Options become numbers by their position in fixed
 * name tables. An option that is absent, public or missing from its table leaves its field as it
 * was. The data property gates the font group, the custom name and the background color; without
 * it the function stops after the sub-features and still returns S_OK.
 */
#include "read_page_header_footer.h"

#include "feature_record_support.h"
#include "kx/hresult_error.h"
#include "property_group.h"

namespace kx {
namespace {

constexpr std::u16string_view kPageHeaderFooter = u"PageHeaderFooter";
// The position of the chosen name in this list becomes dateFormat or timeFormat.
constexpr std::initializer_list<std::u16string_view> kFormats = {
    u"Type1", u"Type2", u"Type3", u"Type4", u"Type5", u"Type6", u"Type7", u"Type8", u"None"};

// The option of a private sub-feature of PageHeaderFooter when the option itself is private.
bool ReadSubOption(const PrintTicketDocument& ticket, std::u16string_view subFeature,
                   std::u16string* option) {
  // True only when the read succeeds and the option's name is in the private namespace; a public
  // option of the same name is ignored.
  bool privateName = false;
  const std::u16string& prefix = ticket.PrivatePrefix();
  return SUCCEEDED(ticket.GetSubFeatureOption(prefix, kPageHeaderFooter, prefix, subFeature, option,
                                              &privateName)) &&
         privateName;
}

void ReadIndex(const PrintTicketDocument& ticket, std::u16string_view subFeature,
               std::initializer_list<std::u16string_view> names, int* field) {
  std::u16string option;
  if (!ReadSubOption(ticket, subFeature, &option)) return;
  // Unknown names leave the field alone; for PositionX, Center gives 1.
  if (const int index = IndexOfName(names, option); index >= 0) *field = index;
}

HRESULT ReadTemplateValue(const PrintTicketDocument& ticket, std::u16string_view subFeature,
                          std::u16string_view name, std::u16string* value) {
  const std::u16string& prefix = ticket.PrivatePrefix();
  TicketQuery query = ticket.NewQuery();
  HRESULT hr = query.AddFeature(prefix, kPageHeaderFooter);
  if (SUCCEEDED(hr)) hr = query.AddFeature(prefix, subFeature);
  if (SUCCEEDED(hr)) hr = query.AddScoredProperty(prefix, name);
  // The path is PageHeaderFooter, then the sub-feature, then the scored property, all in the
  // private namespace.
  return FAILED(hr) ? hr : ticket.GetValue(query.Path(), value);
}

// DateFormat or TimeFormat with its template and the codes that fill it.
void ReadFormat(const PrintTicketDocument& ticket, std::u16string_view subFeature, int* format,
                std::u16string* stringFormat, std::u16string* codes) {
  std::u16string option;
  if (!ReadSubOption(ticket, subFeature, &option)) return;
  std::u16string readTemplate;
  std::u16string readCodes;
  HRESULT hr = ReadTemplateValue(ticket, subFeature, u"StringFormat", &readTemplate);
  // Both templates must be read before the option is applied.
  if (SUCCEEDED(hr)) hr = ReadTemplateValue(ticket, subFeature, u"DataFormat", &readCodes);
  if (SUCCEEDED(hr)) {
    const int index = IndexOfName(kFormats, option);
    // An option that is not in kFormats changes nothing, not even the templates.
    if (index < 0) return;
    *format = index;
    // With the none format the templates just read are dropped and both strings end up empty.
    const bool none = index == kDateTimeNone;
    *stringFormat = none ? std::u16string() : std::move(readTemplate);
    *codes = none ? std::u16string() : std::move(readCodes);
  } else if (IsAbsent(hr)) {
    *format = kDateTimeNone;
    // A missing template turns the format off and empties both strings; any other failure leaves
    // all three fields as they were.
    stringFormat->clear();
    codes->clear();
  }
}

using IntField = int HeaderFooterSettings::*;

// The font values in the order they are read; the first missing one ends the group.
void ReadFontSettings(const PropertyGroup& fonts, HeaderFooterSettings* settings) {
  // FontName and FontCharSet are read before the numeric loop; a failure at any point keeps every
  // value stored before it.
  std::u16string fontName;
  if (FAILED(fonts.Read(u"FontName", &fontName))) return;
  settings->fontName = std::move(fontName);
  int charset = 0;
  if (FAILED(fonts.ReadInt(u"FontCharSet", &charset))) return;
  // Only the low byte of the number is kept: 460 gives 204.
  settings->characterSet = static_cast<std::uint8_t>(charset & 0xFF);
  const std::pair<std::u16string_view, IntField> numbers[] = {
      {u"FontItalicStyle", &HeaderFooterSettings::italic},
      {u"FontBoldStyle", &HeaderFooterSettings::bold},
      {u"FontUnderLine", &HeaderFooterSettings::underline},
      {u"FontStruckOut", &HeaderFooterSettings::strikeout},
      {u"FontSize", &HeaderFooterSettings::fontSize},
      {u"FontColor", &HeaderFooterSettings::fontColor}};
  // Each entry stores through a pointer to member, in the listed order; the first value that fails
  // ends the loop.
  for (const auto& [name, field] : numbers) {
    int value = 0;
    if (FAILED(fonts.ReadInt(name, &value))) return;
    settings->*field = value;
  }
}

}  // namespace

HRESULT ReadPageHeaderFooter(const PrintTicketDocument& ticket, HeaderFooterSettings* settings) {
  if (!settings) return E_POINTER;
  return HResultBoundary([&] {
    std::u16string option;
    bool privateName = false;
    if (SUCCEEDED(ticket.GetFeatureOption(ticket.PrivatePrefix(), kPageHeaderFooter, &option,
                                          &privateName)) &&
        privateName) {
      // Off gives 0 and On gives 1; a public-namespace option of the same name is not used.
      if (const int index = IndexOfName({u"Off", u"On"}, option); index >= 0)
        settings->headerFooter = index;
    }
    ReadFormat(ticket, u"DateFormat", &settings->dateFormat, &settings->dateTemplate,
               &settings->dateCodes);
    ReadFormat(ticket, u"TimeFormat", &settings->timeFormat, &settings->timeTemplate,
               &settings->timeCodes);
    ReadIndex(ticket, u"IDPrint", {u"UserName", u"Custom", u"None"}, &settings->idPrint);
    ReadIndex(ticket, u"PositionX", {u"Left", u"Center", u"Right"}, &settings->positionX);
    ReadIndex(ticket, u"PositionY", {u"Top", u"Bottom"}, &settings->positionY);
    ReadIndex(ticket, u"Background", {u"Transparent", u"Opaque"}, &settings->background);

    // An absent data property ends the read with S_OK and keeps the feature values read above; any
    // other failure is returned.
    const HRESULT hr = PrivatePropertyExists(ticket, u"PageHeaderFooterData");
    if (FAILED(hr)) return IsAbsent(hr) ? S_OK : hr;
    // Font values are looked up only inside the FontSettings group, so properties of the same name
    // elsewhere do not count.
    if (const PropertyGroup fonts(ticket, u"FontSettings"); fonts.Found())
      ReadFontSettings(fonts, settings);
    std::u16string customName;
    if (SUCCEEDED(ReadPrivateValue(ticket, u"IDPrintCustomName", &customName)))
      settings->customName = std::move(customName);
    int color = 0;
    if (SUCCEEDED(ReadPrivateInt(ticket, u"BackgroudColor", &color)))
      settings->backgroundColor = color;
    return S_OK;
  });
}

}  // namespace kx
