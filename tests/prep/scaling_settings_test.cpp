// Reading the page scaling request from tickets, and the neutral request written back.
#include "scaling_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "kx/utf16.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using test::kPrivateNamespace;

// PageScaling with the option given, its scored properties as parameters, an alignment and a
// target paper; parts left empty are left out.
std::u16string Scaling(std::u16string_view option, std::u16string_view alignment = u"",
                       std::u16string_view target = u"") {
  // Every option gets the same three scored properties as ParameterRefs. So the values 50, 1000
  // and -2000 can only reach the record through the ParameterInits appended after the feature.
  std::u16string body = u"<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"" +
                        std::u16string(option) + u"\">";
  for (const char16_t* name : {u"Scale", u"OffsetWidth", u"OffsetHeight"})
    body += u"<psf:ScoredProperty name=\"psk:" + std::u16string(name) +
            u"\"><psf:ParameterRef name=\"psk:PageScaling" + name + u"\"/></psf:ScoredProperty>";
  body += u"</psf:Option>";
  // An empty alignment or target leaves that sub-feature out entirely rather than writing it
  // empty.
  if (!alignment.empty())
    body += u"<psf:Feature name=\"psk:ScaleOffsetAlignment\"><psf:Option name=\"psk:" +
            std::u16string(alignment) + u"\"/></psf:Feature>";
  if (!target.empty()) body += target;
  body += u"</psf:Feature>";
  for (const auto& [name, value] : {std::pair{u"Scale", u"50"}, std::pair{u"OffsetWidth", u"1000"},
                                    std::pair{u"OffsetHeight", u"-2000"}})
    body += u"<psf:ParameterInit name=\"psk:PageScaling" + std::u16string(name) +
            u"\"><psf:Value xsi:type=\"xsd:integer\">" + value +
            u"</psf:Value></psf:ParameterInit>";
  return body;
}

// The target paper is a FitMediaSize option 100000 by 148000 microns. withHeight false drops the
// height property, to show that a target needs both sizes to be taken.
std::u16string Target(std::u16string_view option, bool withHeight = true) {
  return u"<psf:Feature name=\"kx:FitMediaSize\"><psf:Option name=\"" + std::u16string(option) +
         u"\"><psf:ScoredProperty name=\"psk:FitMediaSizeWidth\"><psf:Value "
         u"xsi:type=\"xsd:integer\">100000</psf:Value></psf:ScoredProperty>" +
         (withHeight ? u"<psf:ScoredProperty name=\"psk:FitMediaSizeHeight\"><psf:Value "
                       u"xsi:type=\"xsd:integer\">148000</psf:Value></psf:ScoredProperty>"
                     : u"") +
         u"</psf:Option></psf:Feature>";
}

// The private data group turns ScalePrintableArea and CorrectFixedPageSize On.
// FitToCustomPaperTemp 65531 is there to show the 16-bit signed reading.
constexpr char16_t kScalingData[] =
    u"<psf:Property name=\"kx:PageScalingData\"><psf:Property name=\"kx:ScalePrintableArea\">"
    u"<psf:Value xsi:type=\"xsd:string\">On</psf:Value></psf:Property><psf:Property "
    u"name=\"kx:CorrectFixedPageSize\"><psf:Value xsi:type=\"xsd:string\">On</psf:Value>"
    u"</psf:Property><psf:Property name=\"kx:FitToCustomPaperTemp\"><psf:Value "
    u"xsi:type=\"xsd:integer\">65531</psf:Value></psf:Property></psf:Property>";

class ScalingSettingsTest : public test::ComApartmentTest {
 protected:
  // Open replaces both dom and document on each call, so a reference returned earlier is only good
  // until the next Open.
  PrintTicketDocument& Open(std::u16string_view body) {
    dom = test::LoadTicketDom(test::TicketXml(body));
    document = std::make_unique<PrintTicketDocument>(TicketRoot::PrintTicket, kPrivateNamespace,
                                                     dom.Get());
    return *document;
  }
  ScalingSettings Read(std::u16string_view body) {
    ScalingSettings settings;
    EXPECT_EQ(ReadPageScaling(Open(body), &settings), S_OK);
    return settings;
  }

  ComPtr<IXMLDOMDocument2> dom;
  std::unique_ptr<PrintTicketDocument> document;
};

TEST_F(ScalingSettingsTest, ReadsTheOptionItsValuesAlignmentAndTargetPaper) {
  const ScalingSettings settings =
      Read(Scaling(u"psk:CustomSquare", u"TopLeft", Target(u"kx:Postcard")) + kScalingData);
  EXPECT_EQ(settings.option, kCustomSquare);
  EXPECT_EQ(settings.scale, 50);
  EXPECT_EQ(settings.offsetWidth, 1000);
  EXPECT_EQ(settings.offsetHeight, -2000);
  EXPECT_EQ(settings.alignment, kTopLeft);
  EXPECT_EQ(settings.targetMedia.mediaName, u"Postcard");
  // The kx: prefix on the target option marks it as a private name, and the stored name is without
  // the prefix.
  EXPECT_TRUE(settings.targetMedia.privateName);
  EXPECT_EQ(settings.targetMedia.width, 100000);
  EXPECT_EQ(settings.targetMedia.height, 148000);
  EXPECT_EQ(settings.scalePrintableArea, 1);
  EXPECT_EQ(settings.correctFixedPageSize, 1);
  // 65531 read as a signed 16-bit value is 65531 − 65536 = −5.
  EXPECT_EQ(settings.fitToCustomPaperTemp, -5);  // 16 bits
}

TEST_F(ScalingSettingsTest, EachOptionNameGivesItsIndexWhateverItsNamespace) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"psk:None", kScalingNone},
      {u"kx:FitToPaper", kFitToPaper},
      {u"psk:CustomSquare", kCustomSquare},
      {u"psk:FitApplicationBleedSizeToPageImageableSize", kFitBleedToImageable},
      {u"psk:FitApplicationContentSizeToPageImageableSize", kFitContentToImageable},
      {u"psk:FitApplicationMediaSizeToPageImageableSize", kFitMediaToImageable},
      {u"psk:FitApplicationMediaSizeToPageMediaSize", kFitMediaToMedia},
  };
  // An option's index is its position in the table above, whether the name carries psk or kx.
  for (const auto& [name, index] : cases)
    EXPECT_EQ(Read(Scaling(name)).option, index) << Utf16ToUtf8(name);
}

TEST_F(ScalingSettingsTest, WhatIsAbsentOrUnknownKeepsTheDefaults) {
  const ScalingSettings defaults;
  EXPECT_EQ(Read(u""), defaults);
  // An option outside the table is no request: its values are not read either.
  EXPECT_EQ(Read(Scaling(u"psk:Shrink", u"TopLeft", Target(u"psk:ISOA6"))), defaults);
  // A target paper without its height is not taken; an alignment outside the table neither.
  const ScalingSettings partial =
      Read(Scaling(u"psk:None", u"Middle", Target(u"psk:ISOA6", false)));
  // "Middle" is not an alignment name, so kCenter, the default, stays.
  EXPECT_EQ(partial.alignment, kCenter);
  EXPECT_EQ(partial.targetMedia, MediaSizeSettings());
}

TEST_F(ScalingSettingsTest, WritesTheNeutralRequestThatReadsBackAsTheDefaults) {
  auto& ticket =
      Open(Scaling(u"psk:CustomSquare", u"TopLeft", Target(u"kx:Postcard")) + kScalingData);
  // Writing a default ScalingSettings over a full request replaces option, alignment and target
  // with the neutral ones. It also removes the private data group and the Postcard target.
  ASSERT_EQ(WritePageScaling(ticket, ScalingSettings()), S_OK);
  const std::string xml = Utf16ToUtf8(test::DomXml(dom.Get()));
  // The neutral target paper that gets written is NorthAmericaLetter.
  EXPECT_NE(xml.find("<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/>"
                     "<psf:Feature name=\"psk:ScaleOffsetAlignment\"><psf:Option "
                     "name=\"psk:Center\"/></psf:Feature><psf:Feature name=\"kx:FitMediaSize\">"
                     "<psf:Option name=\"psk:NorthAmericaLetter\">"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("ScalePrintableArea"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("kx:Postcard"), std::string::npos) << xml;

  ScalingSettings back;
  // The neutral request carries no scale ParameterInit, so the preset 50 survives the read.
  // Setting 100 afterwards lets the whole record be compared with the defaults, whose scale is
  // 100.
  back.scale = 50;  // not written: the neutral request has no scale of its own
  ASSERT_EQ(ReadPageScaling(ticket, &back), S_OK);
  back.scale = 100;
  EXPECT_EQ(back, ScalingSettings());
}

TEST_F(ScalingSettingsTest, WritesFitToPaperInThePrivateNamespaceAndRefusesIndexesOutOfRange) {
  auto& ticket = Open(u"");
  ScalingSettings fit;
  fit.option = kFitToPaper;
  fit.alignment = kBottomRight;
  // FitToPaper is written as kx:FitToPaper, in the private namespace, and must read back as the
  // same index; BottomRight round-trips as well.
  ASSERT_EQ(WritePageScaling(ticket, fit), S_OK);
  ScalingSettings back;
  ASSERT_EQ(ReadPageScaling(ticket, &back), S_OK);
  EXPECT_EQ(back.option, kFitToPaper);
  EXPECT_EQ(back.alignment, kBottomRight);

  // The seven options fill indexes 0 to 6, so 7 and -1 are refused, and alignment 9 is refused as
  // well.
  for (const auto& [option, alignment] : {std::pair{7, 0}, std::pair{-1, 0}, std::pair{0, 9}}) {
    ScalingSettings wrong;
    wrong.option = option;
    wrong.alignment = alignment;
    EXPECT_EQ(WritePageScaling(ticket, wrong), E_INVALIDARG) << option << " " << alignment;
  }
}

}  // namespace
}  // namespace kx
