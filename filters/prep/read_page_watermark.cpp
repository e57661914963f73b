/*
 * Fills a PageWatermarkSettings from the public PageWatermark feature, three private sub-features
 * and the private PageWatermarkData property, and picks the settings group a page uses. Each group
 * is read through a table of members; each member's store function writes one WatermarkItem field.
 * Absent or unknown values leave the record's values as they were, and an absent data property
 * still gives S_OK.
 */
#include "read_page_watermark.h"

#include "feature_record_support.h"
#include "kx/hresult_error.h"
#include "property_group.h"

namespace kx {
namespace {

constexpr std::u16string_view kPageWatermark = u"PageWatermark";
constexpr std::initializer_list<std::u16string_view> kOffOn = {u"Off", u"On"};
// The position of the type's name in this list becomes WatermarkItem::type.
constexpr std::initializer_list<std::u16string_view> kTypes = {u"Text", u"Bitmap", u"None"};

// Type and Text members are both read as text; only Integer members go through ReadInt.
enum class Kind { Text, Integer, Type };

struct Member {
  std::u16string_view name;
  Kind kind;
  // Receives both the text and the number; each store uses only the one its kind reads, and the
  // other is empty or zero.
  void (*store)(WatermarkItem&, std::u16string&& text, int number);
};

// In the order a group is read: the first member missing ends the group.
const Member kMembers[] = {
    {u"ID", Kind::Integer, [](WatermarkItem& i, std::u16string&&, int n) { i.id = n; }},
    {u"Type", Kind::Type,
     [](WatermarkItem& i, std::u16string&& t, int) {
       if (const int index = IndexOfName(kTypes, t); index >= 0) i.type = index;
     }},
    {u"PostionX", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.positionX = n; }},
    {u"PostionY", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.positionY = n; }},
    {u"FontColor", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.fontColor = n; }},
    {u"FontSize", Kind::Integer, [](WatermarkItem& i, std::u16string&&, int n) { i.fontSize = n; }},
    {u"Text", Kind::Text, [](WatermarkItem& i, std::u16string&& t, int) { i.text = std::move(t); }},
    {u"Angle", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.angle = static_cast<std::uint16_t>(n); }},
    {u"FontName", Kind::Text,
     [](WatermarkItem& i, std::u16string&& t, int) { i.fontName = std::move(t); }},
    {u"FontItalicStyle", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.italic = n; }},
    {u"FontBoldStyle", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.bold = n; }},
    {u"Filename", Kind::Text,
     [](WatermarkItem& i, std::u16string&& t, int) { i.fileName = std::move(t); }},
    {u"Scaling", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) { i.scaling = static_cast<std::uint16_t>(n); }},
    {u"SubData", Kind::Integer, [](WatermarkItem& i, std::u16string&&, int n) { i.subData = n; }},
    {u"BmpLightness", Kind::Integer,
     [](WatermarkItem& i, std::u16string&&, int n) {
       // Truncated to 8 bits, so 300 is stored as 44; Angle and Scaling likewise keep only 16
       // bits.
       i.bitmapLightness = static_cast<std::uint8_t>(n);
     }},
};

// Stops at the first member that fails: a group holding ID and Type but no PostionX sets only id
// and type.
void ReadGroup(const PropertyGroup& group, WatermarkItem* item) {
  for (const Member& member : kMembers) {
    std::u16string text;
    int number = 0;
    const HRESULT hr = member.kind == Kind::Integer ? group.ReadInt(member.name, &number)
                                                    : group.Read(member.name, &text);
    if (FAILED(hr)) return;
    member.store(*item, std::move(text), number);
  }
}

void ReadOffOn(const PrintTicketDocument& ticket, std::u16string_view subFeature, int* field) {
  std::u16string option;
  // An unknown or absent option leaves the field as it was.
  if (SUCCEEDED(GetPrivateSubFeatureOption(ticket, kPageWatermark, subFeature, &option))) {
    if (const int index = IndexOfName(kOffOn, option); index >= 0) *field = index;
  }
}

}  // namespace

HRESULT ReadPageWatermark(const PrintTicketDocument& ticket, PageWatermarkSettings* settings) {
  if (!settings) return E_POINTER;
  return HResultBoundary([&] {
    std::u16string option;
    bool privateName = false;
    // The main feature is a public keyword; privateName is filled in but not checked here, unlike
    // the sub-features.
    if (SUCCEEDED(ticket.GetFeatureOption(ticket.KeywordsPrefix(), kPageWatermark, &option,
                                          &privateName))) {
      if (const int index = IndexOfName(kOffOn, option); index >= 0) settings->watermark = index;
    }
    ReadOffOn(ticket, u"Transparent", &settings->transparent);
    ReadOffOn(ticket, u"OutlineTxt", &settings->outlineText);
    ReadOffOn(ticket, u"CustomSettings", &settings->customSettings);

    // Without the data property the title and the groups are not read, and S_OK is returned.
    HRESULT hr = PrivatePropertyExists(ticket, u"PageWatermarkData");
    if (FAILED(hr)) return IsAbsent(hr) ? S_OK : hr;
    std::u16string title;
    if (SUCCEEDED(ReadPrivateValue(ticket, u"Title", &title))) settings->title = std::move(title);
    const std::pair<std::u16string_view, WatermarkItem PageWatermarkSettings::*> groups[] = {
        {u"WatermarkSettings", &PageWatermarkSettings::watermarkSettings},
        {u"CustomWatermarkSettingsFirst", &PageWatermarkSettings::customFirst},
        {u"CustomWatermarkSettingsOther", &PageWatermarkSettings::customOther}};
    // The three groups are looked up independently; a missing group leaves its item untouched.
    for (const auto& [name, item] : groups) {
      if (const PropertyGroup group(ticket, name); group.Found())
        ReadGroup(group, &(settings->*item));
    }
    return S_OK;
  });
}

const WatermarkItem& ChooseWatermarkItem(const PageWatermarkSettings& settings, UINT pageNumber) {
  // Only 1 (On in kOffOn) counts as custom. Page 1 then takes customFirst, and every other number,
  // 0 included, takes customOther.
  if (settings.customSettings != 1) return settings.watermarkSettings;
  return pageNumber == 1 ? settings.customFirst : settings.customOther;
}

}  // namespace kx
