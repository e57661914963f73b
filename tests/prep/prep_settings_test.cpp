// What PrepSettings reads from a merged page ticket and how it rewrites the ticket's request.
#include "prep_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com_apartment_test.h"
#include "kx/spooler_control.h"
#include "kx/utf16.h"
#include "memory_streams.h"
#include "property_bag.h"
#include "read_page_header_footer.h"
#include "ticket_fixture.h"
#include "winspool.h"

namespace kx {
namespace {

// Reads the default ticket from the driver directory as raw bytes; binary mode hands the XML to
// the memory stream exactly as stored.
std::string DefaultTicket() {
  std::ifstream file(KX_DRIVER_DIR "/default_ticket.xml", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class PrepSettingsTest : public test::ComApartmentTest {
 protected:
  // The base SetUp runs before any COM object is made here. Each test then starts from the default
  // ticket, set as the manager's user ticket.
  void SetUp() override {
    test::ComApartmentTest::SetUp();
    auto stream = MakeComObject<test::MemoryReadStream>(DefaultTicket());
    ASSERT_EQ(manager.SetUserTicket(stream.Get(), u"Kexley Inkjet"), S_OK);
  }

  // The default ticket with delta merged over it, as the page's ticket.
  IXMLDOMDocument2* PageTicket(std::u16string_view delta) {
    // The delta is merged at job scope, and the page scope ticket is then asked for. So the page
    // sees whatever the job level carries, and an empty delta gives the default ticket's page
    // view.
    EXPECT_EQ(manager.MergeTicket(kJobScope, test::LoadTicketDom(test::TicketXml(delta)).Get()),
              S_OK);
    IXMLDOMDocument2* ticket = nullptr;
    EXPECT_EQ(manager.GetTicket(kPageScope, &ticket), S_OK);
    return ticket;
  }

  PrintTicketManager manager;
  ImageableAreaMemo areas;
  // The fixture's settings shares manager and areas and gets a null property bag. It has no
  // printer to work with, and the header/footer test relies on that for its failing case.
  PrepSettings settings{manager, test::kPrivateNamespace, nullptr, areas};
};

TEST_F(PrepSettingsTest, ReadsTheImageableAreaInPageUnitsAndFindsNothingToDo) {
  ASSERT_EQ(settings.ReadPageSettings(PageTicket(u""), 1), S_OK);
  // A4 with 3 mm margins (5 mm at the bottom).
  const float* area = settings.ImageableArea();
  // Values are in 1/96-inch page units converted from microns: 3000 × 96 / 25400 = 11.3386 for
  // both origins. The extent width of 204000 (210 mm less 2 × 3 mm) gives 771.02. The extent
  // height of 289000 (297 mm less 3 mm and 5 mm) gives 1092.28.
  EXPECT_NEAR(area[0], 11.338583f, 1e-4);
  EXPECT_NEAR(area[1], 11.338583f, 1e-4);
  EXPECT_NEAR(area[2], 771.02362f, 1e-3);
  EXPECT_NEAR(area[3], 1092.2834f, 1e-3);
  // The default ticket alone asks for nothing, so HasWork stays false.
  EXPECT_FALSE(settings.HasWork());
}

TEST_F(PrepSettingsTest, FitToPaperPutsTheTargetPaperIntoTheTicketAndLeavesNoRequest) {
  IXMLDOMDocument2* ticket = PageTicket(
      u"<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"kx:FitToPaper\"/><psf:Feature "
      u"name=\"kx:FitMediaSize\"><psf:Option name=\"psk:ISOA5\"><psf:ScoredProperty "
      u"name=\"psk:FitMediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">148000</psf:Value>"
      u"</psf:ScoredProperty><psf:ScoredProperty name=\"psk:FitMediaSizeHeight\"><psf:Value "
      u"xsi:type=\"xsd:integer\">210000</psf:Value></psf:ScoredProperty></psf:Option>"
      u"</psf:Feature></psf:Feature><psf:Feature name=\"psk:PageOrientation\"><psf:Option "
      u"name=\"psk:Landscape\"/></psf:Feature>");
  BOOL changed = FALSE;
  // PrepareScaling acts on the FitToPaper request and reports the ticket as changed.
  ASSERT_EQ(settings.PrepareScaling(ticket, &changed), S_OK);
  EXPECT_TRUE(changed);
  ASSERT_TRUE(settings.ScalingActive());
  // The A5 target turned landscape gives 210 mm → 793.70 page units across and 148 mm → 559.37
  // down.
  EXPECT_NEAR(settings.Scaler()->PageWidth(), 793.71f, 0.01);  // A5 turned
  EXPECT_NEAR(settings.Scaler()->PageHeight(), 559.38f, 0.01);

  // Read back, the ticket's media size is now the target paper. Its width stays the portrait
  // 148000 microns while the orientation stays landscape. The scaling request left behind equals a
  // default ScalingSettings, the neutral request.
  const PrintTicketDocument document(TicketRoot::PrintTicket, test::kPrivateNamespace, ticket);
  MediaSizeSettings media;
  ReadMediaSize(document, &media);
  EXPECT_EQ(media.mediaName, u"ISOA5");
  EXPECT_EQ(media.width, 148000);
  EXPECT_EQ(media.orientation, kLandscape);
  ScalingSettings left;
  ASSERT_EQ(ReadPageScaling(document, &left), S_OK);
  EXPECT_EQ(left, ScalingSettings());
}

TEST_F(PrepSettingsTest, AnUnknownRequestIsStillReplacedByTheNeutralOne) {
  IXMLDOMDocument2* ticket = PageTicket(
      u"<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"kx:Shrink\"/>"
      u"</psf:Feature>");
  BOOL changed = FALSE;
  ASSERT_EQ(settings.PrepareScaling(ticket, &changed), S_OK);
  // An option outside the scaling table is not acted on, so ScalingActive stays false. The ticket
  // still counts as changed, because its request is overwritten with psk:None.
  EXPECT_TRUE(changed);
  EXPECT_FALSE(settings.ScalingActive());
  EXPECT_NE(Utf16ToUtf8(test::DomXml(ticket)).find("<psf:Option name=\"psk:None\"/>"),
            std::string::npos);
}

TEST_F(PrepSettingsTest, TheHeaderFooterSurvivesTheMergeAndGetsItsOverlay) {
  IXMLDOMDocument2* ticket = PageTicket(
      u"<psf:Feature name=\"kx:PageHeaderFooter\"><psf:Option name=\"kx:On\"/><psf:Feature "
      u"name=\"kx:IDPrint\"><psf:Option name=\"kx:Custom\"/></psf:Feature><psf:Feature "
      u"name=\"kx:PositionY\"><psf:Option name=\"kx:Top\"/></psf:Feature></psf:Feature>"
      u"<psf:Property name=\"kx:PageHeaderFooterData\"><psf:Property "
      u"name=\"kx:IDPrintCustomName\"><psf:Value xsi:type=\"xsd:string\">Draft</psf:Value>"
      u"</psf:Property></psf:Property>");
  // The sub-features and the private data group must survive the job-scope merge into the page
  // ticket. The font name is not in the delta, so it comes from the device's defaults.
  const PrintTicketDocument document(TicketRoot::PrintTicket, test::kPrivateNamespace, ticket);
  HeaderFooterSettings read;
  ASSERT_EQ(ReadPageHeaderFooter(document, &read), S_OK);
  EXPECT_EQ(read.headerFooter, 1);
  EXPECT_EQ(read.idPrint, kIdCustom);
  EXPECT_EQ(read.positionY, kLineTop);
  EXPECT_EQ(read.customName, u"Draft");
  EXPECT_EQ(read.fontName, u"Arial") << "the device's default font settings";

  // A printer is registered with the driver directory so that a real handle can be put into the
  // property bag a second PrepSettings reads.
  SpoolerPrinter printer;
  printer.name = u"Prep Settings Printer";
  printer.driverDirectory = Utf8ToUtf16(KX_DRIVER_DIR);
  ASSERT_EQ(RegisterPrinter(printer), S_OK);
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterW(printer.name.data(), &handle, nullptr));
  auto bag = MakeComObject<pipeline::PropertyBag>();
  bag->SetHandle(u"PrinterHandle", handle);
  bag->SetString(u"LangDllName64", u"KXLANG.DLL");
  {
    // The block ends withPrinter, and whatever overlays it built, before the handle is closed
    // below.
    PrepSettings withPrinter{manager, test::kPrivateNamespace, bag.Get(), areas};
    ASSERT_EQ(withPrinter.ReadPageSettings(ticket, 1), S_OK);
    ASSERT_NE(withPrinter.HeaderFooter(), nullptr);
    // Only a header/footer was asked for, so no watermark overlay is built.
    EXPECT_EQ(withPrinter.Watermark(), nullptr);
  }
  // Without the printer the line cannot be composed, and the page fails.
  EXPECT_EQ(settings.ReadPageSettings(ticket, 1), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
  ClosePrinter(handle);
  RemovePrinter(printer.name);
}

}  // namespace
}  // namespace kx
