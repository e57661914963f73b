/*
 * Reads the PageScaling feature and the private PageScalingData property into a ScalingSettings,
 * and writes such a record back in place of both. Option and alignment are stored as positions in
 * the name tables below; NameAt turns them back into names when writing. Reading leaves any value
 * it cannot find unchanged in the record. Writing first deletes the old feature and property, then
 * rebuilds the feature, its two sub-features with the target paper's size, and the data property.
 */
#include "scaling_settings.h"

#include "feature_record_support.h"
#include "kx/hresult_error.h"

namespace kx {
namespace {

constexpr std::u16string_view kPageScaling = u"PageScaling";
constexpr std::u16string_view kPageScalingData = u"PageScalingData";
// record.option is the position of its name in this list, and WritePageScaling looks the name up
// at that position.
constexpr std::initializer_list<std::u16string_view> kOptions = {
    u"None",
    u"FitToPaper",
    u"CustomSquare",
    u"FitApplicationBleedSizeToPageImageableSize",
    u"FitApplicationContentSizeToPageImageableSize",
    u"FitApplicationMediaSizeToPageImageableSize",
    u"FitApplicationMediaSizeToPageMediaSize"};
// The alignment is stored as a position in this list, so reordering the list changes what stored
// values mean.
constexpr std::initializer_list<std::u16string_view> kAlignments = {
    u"BottomCenter", u"BottomLeft", u"BottomRight", u"Center",  u"LeftCenter",
    u"RightCenter",  u"TopCenter",  u"TopLeft",     u"TopRight"};

// The option's scored properties, alignment and target paper, each when it can be read.
void ReadScalingOption(const PrintTicketDocument& ticket, ScalingSettings* record) {
  const std::pair<std::u16string_view, int ScalingSettings::*> scored[] = {
      {u"Scale", &ScalingSettings::scale},
      {u"OffsetWidth", &ScalingSettings::offsetWidth},
      {u"OffsetHeight", &ScalingSettings::offsetHeight}};
  // Each scored property is read on its own; a missing one leaves its field unchanged.
  for (const auto& [name, field] : scored) {
    int value = 0;
    if (SUCCEEDED(ticket.GetScoredPropertyInt(kPageScaling, name, &value))) record->*field = value;
  }

  const std::u16string& keywords = ticket.KeywordsPrefix();
  std::u16string alignment;
  // Passing nullptr skips asking whether the option name is private.
  if (SUCCEEDED(ticket.GetSubFeatureOption(keywords, kPageScaling, keywords,
                                           u"ScaleOffsetAlignment", &alignment, nullptr))) {
    if (const int index = IndexOfName(kAlignments, alignment); index >= 0)
      record->alignment = index;
  }

  std::u16string media;
  bool privateMedia = false;
  int width = 0;
  int height = 0;
  // All three reads must succeed before any target field changes, so a paper described only in
  // part leaves targetMedia as it was.
  if (SUCCEEDED(ticket.GetSubFeatureOption(keywords, kPageScaling, ticket.PrivatePrefix(),
                                           u"FitMediaSize", &media, &privateMedia)) &&
      SUCCEEDED(ticket.GetScoredPropertyInt(kPageScaling, u"FitMediaSizeWidth", &width)) &&
      SUCCEEDED(ticket.GetScoredPropertyInt(kPageScaling, u"FitMediaSizeHeight", &height))) {
    record->targetMedia.mediaName = std::move(media);
    record->targetMedia.privateName = privateMedia;
    record->targetMedia.width = width;
    record->targetMedia.height = height;
  }
}

HRESULT ReadOnOff(const PrintTicketDocument& ticket, std::u16string_view name, int* flag) {
  std::u16string value;
  const HRESULT hr = ReadPrivateValue(ticket, name, &value);
  // Only the exact text On gives 1; Off or anything else gives 0, and a failed read leaves the
  // flag unchanged.
  if (SUCCEEDED(hr)) *flag = value == u"On";
  return hr;
}

HRESULT ReadScalingData(const PrintTicketDocument& ticket, ScalingSettings* record) {
  HRESULT hr = PrivatePropertyExists(ticket, kPageScalingData);
  // A missing data property is returned to the caller, which treats an absent one as no failure.
  if (FAILED(hr)) return hr;
  hr = ReadOnOff(ticket, u"ScalePrintableArea", &record->scalePrintableArea);
  // Only the results IsReadFailure picks out end the read; any other result lets it go on to the
  // next member.
  if (IsReadFailure(hr)) return hr;
  hr = ReadOnOff(ticket, u"CorrectFixedPageSize", &record->correctFixedPageSize);
  if (IsReadFailure(hr)) return hr;
  int temp = 0;
  hr = ReadPrivateInt(ticket, u"FitToCustomPaperTemp", &temp);
  // Kept in 16 bits; the result of this read is the function's result.
  if (SUCCEEDED(hr)) record->fitToCustomPaperTemp = static_cast<std::int16_t>(temp);
  return hr;
}

HRESULT AppendFeature(const PrintTicketDocument& ticket, IXMLDOMNode* parent, bool privateFeature,
                      std::u16string_view name, bool privateOption, std::u16string_view option,
                      PrintTicketDocument::Element* feature, PrintTicketDocument::Element* chosen) {
  // feature and chosen receive the new feature and its selected option, so callers can add
  // children to either.
  const HRESULT hr =
      ticket.SetFeatureOption(privateFeature, name, privateOption, option, feature, chosen);
  return FAILED(hr) ? hr : AppendChild(parent, feature->Get());
}

HRESULT AppendIntegerScored(const PrintTicketDocument& ticket, IXMLDOMNode* option,
                            std::u16string_view name, int value) {
  PrintTicketDocument::Element scored;
  const HRESULT hr =
      ticket.CreateIntegerScoredProperty(ticket.KeywordsPrefix(), name, value, &scored);
  return FAILED(hr) ? hr : AppendChild(option, scored.Get());
}

HRESULT WriteScalingData(const PrintTicketDocument& ticket, IXMLDOMNode* root,
                         const ScalingSettings& record) {
  const std::u16string& prefix = ticket.PrivatePrefix();
  PrintTicketDocument::Element data, correct, temp;
  // The new property carries CorrectFixedPageSize as On or Off, and FitToCustomPaperTemp;
  // ScalePrintableArea is not written.
  HRESULT hr = ticket.CreateProperty(prefix, kPageScalingData, &data);
  if (SUCCEEDED(hr))
    hr = ticket.CreateValueProperty(prefix, u"CorrectFixedPageSize", u"string",
                                    record.correctFixedPageSize ? u"On" : u"Off", &correct);
  if (SUCCEEDED(hr)) hr = AppendChild(data.Get(), correct.Get());
  if (SUCCEEDED(hr))
    hr = ticket.CreateIntegerProperty(prefix, u"FitToCustomPaperTemp", record.fitToCustomPaperTemp,
                                      &temp);
  if (SUCCEEDED(hr)) hr = AppendChild(data.Get(), temp.Get());
  // The property is added to the root only when both of its children were built and appended.
  return FAILED(hr) ? hr : AppendChild(root, data.Get());
}

}  // namespace

HRESULT ReadPageScaling(const PrintTicketDocument& ticket, ScalingSettings* record) {
  if (!record) return E_POINTER;
  return HResultBoundary([&] {
    std::u16string option;
    bool privateOption = false;
    HRESULT hr =
        ticket.GetFeatureOption(ticket.KeywordsPrefix(), kPageScaling, &option, &privateOption);
    // A failure that IsReadFailure does not pick out falls through to the data property read.
    if (SUCCEEDED(hr)) {
      // A name outside the table is no request: the defaults stay.
      if (const int index = IndexOfName(kOptions, option); index >= 0) {
        record->option = index;
        ReadScalingOption(ticket, record);
      }
    } else if (IsReadFailure(hr)) {
      return hr;
    }
    // An absent PageScalingData still gives S_OK, and the feature values read above stay.
    hr = ReadScalingData(ticket, record);
    return IsAbsent(hr) ? S_OK : hr;
  });
}

HRESULT WritePageScaling(const PrintTicketDocument& ticket, const ScalingSettings& record) {
  const std::u16string_view option = NameAt(kOptions, record.option);
  const std::u16string_view alignment = NameAt(kAlignments, record.alignment);
  // An index with no name or an empty target media name gives E_INVALIDARG before the ticket is
  // touched.
  if (option.empty() || alignment.empty() || record.targetMedia.mediaName.empty())
    return E_INVALIDARG;
  return HResultBoundary([&] {
    // The old feature and data property are removed first so the ticket ends with one copy of
    // each.
    HRESULT hr = ticket.DeleteFeature(kPageScaling);
    if (SUCCEEDED(hr)) hr = ticket.DeletePrivateProperty(kPageScalingData);
    ComPtr<IXMLDOMNode> root;
    if (SUCCEEDED(hr)) hr = SelectRootForWriting(ticket, &root);
    if (FAILED(hr)) return hr;

    // FitToPaper is the driver's own option; the others are public keywords.
    PrintTicketDocument::Element scaling, scalingOption, feature, chosen;
    hr = AppendFeature(ticket, root.Get(), false, kPageScaling, record.option == kFitToPaper,
                       option, &scaling, &scalingOption);
    if (SUCCEEDED(hr))
      hr = AppendFeature(ticket, scaling.Get(), false, u"ScaleOffsetAlignment", false, alignment,
                         &feature, &chosen);
    const MediaSizeSettings& target = record.targetMedia;
    // feature and chosen are reused: after this call they hold FitMediaSize and its option, and
    // that option receives the width and height scored properties.
    if (SUCCEEDED(hr))
      hr = AppendFeature(ticket, scaling.Get(), true, u"FitMediaSize", target.privateName,
                         target.mediaName, &feature, &chosen);
    if (SUCCEEDED(hr))
      hr = AppendIntegerScored(ticket, chosen.Get(), u"FitMediaSizeWidth", target.width);
    if (SUCCEEDED(hr))
      hr = AppendIntegerScored(ticket, chosen.Get(), u"FitMediaSizeHeight", target.height);
    if (SUCCEEDED(hr)) hr = WriteScalingData(ticket, root.Get(), record);
    return hr;
  });
}

}  // namespace kx
