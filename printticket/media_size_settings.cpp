/*
 * Reads and writes a page's media size settings on a print ticket. Three parts are involved: the
 * PageMediaSize option with its width and height, the PageOrientation option, and a private
 * PageMediaSizeData property holding four named switches, eight margins and customPaperTemp. Named
 * values are stored in MediaSizeSettings as positions in small name tables, so reading maps a name
 * to its index and writing maps the index back. ReadMediaSize changes only the members it finds
 * and returns S_FEATURES_ABSENT when a part was missing. WriteMediaSize checks the record, deletes
 * every earlier media size element, then appends fresh ones under the root. ReadImageableArea
 * reads six integers from a capabilities document's PageImageableSize property.
 */
#include "media_size_settings.h"

#include "feature_record_support.h"
#include "kx/hresult_error.h"

namespace kx {
namespace {

// A position in this table is the value kept in record.orientation, for example 1 for Portrait.
// Reading and writing both depend on this order.
constexpr std::initializer_list<std::u16string_view> kOrientations = {
    u"Landscape", u"Portrait", u"ReverseLandscape", u"ReversePortrait"};
constexpr std::initializer_list<std::u16string_view> kUnitTypes = {u"mm", u"inch"};
// FieldText treats any two-name table as an Off/On switch.
constexpr std::initializer_list<std::u16string_view> kOffOn = {u"Off", u"On"};
constexpr std::initializer_list<std::u16string_view> kThicknessTypes = {u"Regular", u"Thick",
                                                                        u"Envelope"};
// Only this exact, case-sensitive media name makes WriteDimension write ParameterRef and
// ParameterInit pairs instead of plain integers.
constexpr std::u16string_view kCustomMediaSize = u"CustomMediaSize";

// The string members of PageMediaSizeData with their name tables, then the integers.
struct NamedField {
  std::u16string_view name;
  std::initializer_list<std::u16string_view> values;
  // The int member that holds the index into values.
  int MediaSizeSettings::*field;
};
// This order is also the order in which WriteMediaSizeData writes the properties into
// PageMediaSizeData.
constexpr NamedField kNamedFields[] = {
    {u"CustomUnitType", kUnitTypes, &MediaSizeSettings::customUnitType},
    {u"TransverseMode", kOffOn, &MediaSizeSettings::transverseMode},
    {u"ThicknessType", kThicknessTypes, &MediaSizeSettings::thicknessType},
    {u"UseFixedMargin", kOffOn, &MediaSizeSettings::useFixedMargin},
};
// The first four names go to docMargins[0..3] and the last four to outMargins[0..3], through
// MarginField and MarginValue.
constexpr std::u16string_view kMarginNames[] = {
    u"DocMarginLeft", u"DocMarginRight", u"DocMarginTop", u"DocMarginBottom",
    u"OutMarginLeft", u"OutMarginRight", u"OutMarginTop", u"OutMarginBottom"};
constexpr std::u16string_view kCustomPaperTemp = u"CustomPaperTemp";

// Index must be 0 to 7. For example, 6 selects outMargins[2].
int* MarginField(MediaSizeSettings& record, int index) {
  return index < 4 ? &record.docMargins[index] : &record.outMargins[index - 4];
}

int MarginValue(const MediaSizeSettings& record, int index) {
  return index < 4 ? record.docMargins[index] : record.outMargins[index - 4];
}

// The name a string member is written as: a two-way switch is its second name only for 1;
// empty for an index outside the member's table.
std::u16string_view FieldText(const NamedField& field, const MediaSizeSettings& record) {
  int index = record.*field.field;
  // Any value other than 1, such as 2 or -1, collapses to 0 and so writes "Off".
  if (field.values.size() == 2) index = index == 1;
  return NameAt(field.values, index);
}

// Reads the media name and both dimensions; they change together or not at all.
HRESULT ReadMediaName(const PrintTicketDocument& ticket, MediaSizeSettings* record) {
  std::u16string name;
  bool privateName = false;
  HRESULT hr =
      ticket.GetFeatureOption(ticket.KeywordsPrefix(), u"PageMediaSize", &name, &privateName);
  if (FAILED(hr)) return hr;
  int width = 0;
  int height = 0;
  // Both dimensions must read successfully before anything is stored. If the height is missing,
  // the name just read is discarded and S_OK is still returned, so a missing dimension is not
  // reported as absent.
  if (SUCCEEDED(ticket.GetScoredPropertyInt(u"PageMediaSize", u"MediaSizeWidth", &width)) &&
      SUCCEEDED(ticket.GetScoredPropertyInt(u"PageMediaSize", u"MediaSizeHeight", &height))) {
    record->mediaName = std::move(name);
    record->privateName = privateName;
    record->width = width;
    record->height = height;
  }
  return S_OK;
}

// The 13 members of PageMediaSizeData, each looked up document-wide.
HRESULT ReadMediaSizeData(const PrintTicketDocument& ticket, MediaSizeSettings* record,
                          bool* absent) {
  // A read failure stops the loop. Absence sets *absent and leaves the member as it was. A name
  // missing from the table leaves the member unchanged without counting as absent.
  for (const NamedField& field : kNamedFields) {
    std::u16string value;
    const HRESULT hr = ReadPrivateValue(ticket, field.name, &value);
    if (IsReadFailure(hr)) return hr;
    *absent |= IsAbsent(hr);
    if (const int index = IndexOfName(field.values, value); SUCCEEDED(hr) && index >= 0)
      record->*field.field = index;
  }
  // ReadPrivateInt writes directly into the margin member chosen by MarginField.
  for (int i = 0; i < 8; ++i) {
    const HRESULT hr = ReadPrivateInt(ticket, kMarginNames[i], MarginField(*record, i));
    if (IsReadFailure(hr)) return hr;
    *absent |= IsAbsent(hr);
  }
  int temp = 0;
  const HRESULT hr = ReadPrivateInt(ticket, kCustomPaperTemp, &temp);
  if (IsReadFailure(hr)) return hr;
  *absent |= IsAbsent(hr);
  // The value is narrowed to 16 bits, so 70000, for example, is stored as 4464.
  if (SUCCEEDED(hr)) record->customPaperTemp = static_cast<std::int16_t>(temp);
  return S_OK;
}

// Stops at the first failure. S_FALSE, meaning nothing was there to delete, counts as success, so
// a missing element does not stop the later deletions.
HRESULT DeleteMediaSize(const PrintTicketDocument& ticket) {
  HRESULT hr = ticket.DeleteFeature(u"PageMediaSize");
  if (SUCCEEDED(hr)) hr = ticket.DeleteFeature(u"PageOrientation");
  if (SUCCEEDED(hr)) hr = ticket.DeletePrivateProperty(u"PageMediaSizeData");
  if (SUCCEEDED(hr)) hr = ticket.DeleteParameterInit(u"PageMediaSizeMediaSizeWidth");
  if (SUCCEEDED(hr)) hr = ticket.DeleteParameterInit(u"PageMediaSizeMediaSizeHeight");
  return hr;
}

// One dimension of the option: a plain integer, or for a custom size a reference to a
// ParameterInit that goes under the root.
HRESULT WriteDimension(const PrintTicketDocument& ticket, IXMLDOMNode* root, IXMLDOMNode* option,
                       bool custom, std::u16string_view name, int value) {
  PrintTicketDocument::Element scored;
  if (!custom) {
    const HRESULT hr =
        ticket.CreateIntegerScoredProperty(ticket.KeywordsPrefix(), name, value, &scored);
    return FAILED(hr) ? hr : AppendChild(option, scored.Get());
  }
  PrintTicketDocument::Element reference, init;
  // The parameter is named after the feature plus the dimension, for example
  // PageMediaSizeMediaSizeWidth. DeleteMediaSize removes these same names, so rewriting replaces
  // the parameters rather than duplicating them.
  HRESULT hr = ticket.CreateIntegerParameter(u"PageMediaSize" + std::u16string(name), value,
                                             &reference, &init);
  if (SUCCEEDED(hr))
    hr = ticket.CreateRefScoredProperty(ticket.KeywordsPrefix(), name, reference.Get(), &scored);
  if (SUCCEEDED(hr)) hr = AppendChild(option, scored.Get());
  // The ParameterInit goes under the root, not under the option; GetNodeValue resolves a reference
  // by searching the whole document for it.
  if (SUCCEEDED(hr)) hr = AppendChild(root, init.Get());
  return hr;
}

HRESULT WriteMediaSizeData(const PrintTicketDocument& ticket, IXMLDOMNode* root,
                           const MediaSizeSettings& record) {
  const std::u16string& prefix = ticket.PrivatePrefix();
  PrintTicketDocument::Element data;
  // A failure here is caught by the check at the top of the first loop pass.
  HRESULT hr = ticket.CreateProperty(prefix, u"PageMediaSizeData", &data);
  for (const NamedField& field : kNamedFields) {
    if (FAILED(hr)) return hr;
    PrintTicketDocument::Element property;
    hr = ticket.CreateValueProperty(prefix, field.name, u"string", FieldText(field, record),
                                    &property);
    if (SUCCEEDED(hr)) hr = AppendChild(data.Get(), property.Get());
  }
  // Nine integers are written: i from 0 to 7 are the margins and i equal to 8 is customPaperTemp.
  // Writing stops at the first failure.
  for (int i = 0; i < 9 && SUCCEEDED(hr); ++i) {
    const bool temp = i == 8;
    PrintTicketDocument::Element property;
    hr = ticket.CreateIntegerProperty(prefix, temp ? kCustomPaperTemp : kMarginNames[i],
                                      temp ? record.customPaperTemp : MarginValue(record, i),
                                      &property);
    if (SUCCEEDED(hr)) hr = AppendChild(data.Get(), property.Get());
  }
  // The property is attached to the root only after all of its children have been built.
  return FAILED(hr) ? hr : AppendChild(root, data.Get());
}

}  // namespace

HRESULT ReadMediaSize(const PrintTicketDocument& ticket, MediaSizeSettings* record) {
  if (!record) return E_POINTER;
  return HResultBoundary([&] {
    // From ReadMediaName only absence is noted here; any other failure it reports is dropped.
    bool absent = IsAbsent(ReadMediaName(ticket, record));

    std::u16string orientation;
    const HRESULT hr =
        ticket.GetFeatureOption(ticket.KeywordsPrefix(), u"PageOrientation", &orientation, nullptr);
    absent |= IsAbsent(hr);
    if (const int index = IndexOfName(kOrientations, orientation); SUCCEEDED(hr) && index >= 0)
      record->orientation = index;

    // When PageMediaSizeData is missing, absence is reported at once, but the name, dimensions and
    // orientation already stored in the record stay there.
    HRESULT result = PrivatePropertyExists(ticket, u"PageMediaSizeData");
    if (IsAbsent(result)) return S_FEATURES_ABSENT;
    if (SUCCEEDED(result)) result = ReadMediaSizeData(ticket, record, &absent);
    if (FAILED(result)) return result;
    return absent ? S_FEATURES_ABSENT : S_OK;
  });
}

HRESULT WriteMediaSize(const PrintTicketDocument& ticket, const MediaSizeSettings& record) {
  // Everything is checked before the old settings go.
  const std::u16string_view orientation = NameAt(kOrientations, record.orientation);
  // For example, an orientation of 4 has no name and is rejected, as is an empty media name.
  if (orientation.empty() || record.mediaName.empty()) return E_INVALIDARG;
  // A switch holding 5 still passes because FieldText collapses it, but a ThicknessType of 3 is
  // rejected.
  for (const NamedField& field : kNamedFields)
    if (FieldText(field, record).empty()) return E_INVALIDARG;
  return HResultBoundary([&] {
    ComPtr<IXMLDOMNode> root;
    HRESULT hr = SelectRootForWriting(ticket, &root);
    if (FAILED(hr)) return hr;
    hr = DeleteMediaSize(ticket);
    if (FAILED(hr)) return hr;

    PrintTicketDocument::Element feature, option;
    // feature and option are reused for PageOrientation once the media feature has been appended.
    hr = ticket.SetFeatureOption(false, u"PageMediaSize", record.privateName, record.mediaName,
                                 &feature, &option);
    if (SUCCEEDED(hr)) hr = AppendChild(root.Get(), feature.Get());
    const bool custom = record.mediaName == kCustomMediaSize;
    if (SUCCEEDED(hr))
      hr =
          WriteDimension(ticket, root.Get(), option.Get(), custom, u"MediaSizeWidth", record.width);
    if (SUCCEEDED(hr))
      hr = WriteDimension(ticket, root.Get(), option.Get(), custom, u"MediaSizeHeight",
                          record.height);
    if (SUCCEEDED(hr))
      hr =
          ticket.SetFeatureOption(false, u"PageOrientation", false, orientation, &feature, &option);
    if (SUCCEEDED(hr)) hr = AppendChild(root.Get(), feature.Get());
    if (SUCCEEDED(hr)) hr = WriteMediaSizeData(ticket, root.Get(), record);
    return hr;
  });
}

HRESULT ReadImageableArea(const PrintTicketDocument& capabilities, ImageableAreaSettings* record) {
  if (!record) return E_POINTER;
  return HResultBoundary([&] {
    const std::u16string& keywords = capabilities.KeywordsPrefix();
    TicketQuery size = capabilities.NewQuery();
    HRESULT hr = size.AddProperty(keywords, u"PageImageableSize");
    // Without PageImageableSize, NodeExists's result is returned before the record is touched.
    if (SUCCEEDED(hr)) hr = capabilities.NodeExists(size.Path());
    if (FAILED(hr)) return hr;

    struct Member {
      bool inArea;
      std::u16string_view name;
      int ImageableAreaSettings::*field;
    };
    constexpr Member kMembers[] = {
        {false, u"ImageableSizeWidth", &ImageableAreaSettings::imageableWidth},
        {false, u"ImageableSizeHeight", &ImageableAreaSettings::imageableHeight},
        {true, u"OriginWidth", &ImageableAreaSettings::originWidth},
        {true, u"OriginHeight", &ImageableAreaSettings::originHeight},
        {true, u"ExtentWidth", &ImageableAreaSettings::extentWidth},
        {true, u"ExtentHeight", &ImageableAreaSettings::extentHeight},
    };
    // Each query starts from a fresh copy of size, so adding ImageableArea for one member does not
    // carry over to the next. The first two members sit directly under PageImageableSize and the
    // other four under ImageableArea. A failure returns at once, leaving the earlier members
    // already written.
    for (const Member& member : kMembers) {
      TicketQuery query = size;
      if (member.inArea) hr = query.AddProperty(keywords, u"ImageableArea");
      if (SUCCEEDED(hr)) hr = query.AddProperty(keywords, member.name);
      if (SUCCEEDED(hr)) hr = capabilities.GetValueInt(query.Path(), &(record->*member.field));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

}  // namespace kx
