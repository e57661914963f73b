// The bitmap watermark: the picture converted to PNG through a temporary file, its size in
// page units, its image part, and the picture-filled rectangle drawn on the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "bitmap_watermark_overlay.h"
#include "com_apartment_test.h"
#include "font_part_fakes.h"
#include "image_resource.h"
#include "image_writers.h"
#include "kx/unique_bstr.h"
#include "overlay_factory.h"
#include "temp_directory.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using ::testing::HasSubstr;

// count pixels of one colour.
Bytes Pixels(std::size_t count, std::initializer_list<std::uint8_t> pixel) {
  Bytes out;
  // Appends the whole pixel once per count, so Pixels(2, {0, 0, 255}) gives the six bytes
  // 0,0,255,0,0,255.
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), pixel);
  return out;
}

// Pictures in a directory of their own; TMPDIR names a subdirectory of it so that the
// conversion's temporary files can be watched.
class PictureTest : public test::ComApartmentTest {
 protected:
  std::u16string Picture(const std::string& name, const Bytes& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Utf8ToUtf16((dir_ / name).string());
  }
  // Only TmpDir(), the subdirectory TMPDIR names, is checked, so the pictures in dir_ do not count
  // against it.
  bool TempDirEmpty() const { return fs::is_empty(temp_.TmpDir()); }

  // Turns the watermark on as a bitmap of the given file; scaling is a percentage narrowed to 16
  // bits, and transparent is a flag.
  static OverlayParams Params(std::u16string file, int scaling = 100, int transparent = 0) {
    OverlayParams params;
    params.watermark.watermark = 1;
    params.watermark.transparent = transparent;
    params.chosenItem.type = kWatermarkBitmap;
    params.chosenItem.fileName = std::move(file);
    params.chosenItem.scaling = static_cast<std::uint16_t>(scaling);
    return params;
  }

  test::TempDirectory temp_{"tmp"};
  // A reference into temp_, so it must stay declared after temp_, which is then built first.
  const fs::path& dir_ = temp_.Path();
};

// One format's picture maker and the size in page units that ConvertToPng must report for it.
struct PictureCase {
  const char* name;
  Bytes (*make)();
  float width, height;  // page units
};

// Page units are 96 per inch. The PNG's 300 x 150 pixels at 300 dpi make 1 x 0.5 inch, or 96 x 48.
// The JPEG's 64 pixels at 192 dpi make 32, and its 32 pixels at 96 dpi also make 32. The BMP's
// 1890 pixels per metre is about 48 dpi, so 30 x 10 gives 60 x 20, its negative height still
// meaning 10 rows. The TIFF's 16 x 8 at 48 gives 32 x 16.
const PictureCase kPictures[] = {
    // 300 dpi: a third of the pixels.
    {"png",
     [] {
       return test::WritePng({.width = 300,
                              .height = 150,
                              .pixels = Pixels(45000, {0, 0, 255}),
                              .pixelsPerMeter = 11811});
     },
     96.0f, 48.0f},
    {"jpg",
     [] {
       return test::WriteJpeg({.width = 64,
                               .height = 32,
                               .pixels = Pixels(64 * 32, {200, 10, 10}),
                               .densityUnit = 1,
                               .densityX = 192,
                               .densityY = 96});
     },
     32.0f, 32.0f},
    // No resolution: the pixel counts.
    {"gif",
     [] {
       return test::WriteGif({.width = 40,
                              .height = 20,
                              .pixels = Bytes(800, 1),
                              .palette = {0, 0, 0, 0, 200, 0},
                              .transparent = 0});
     },
     40.0f, 20.0f},
    {"bmp",
     [] {
       return test::WriteBmp(
           {.width = 30, .height = -10, .pixels = Pixels(300, {1, 2, 3}), .pixelsPerMeter = 1890});
     },
     60.0f, 20.0f},
    {"tif",
     [] {
       return test::WriteTiff({.width = 16,
                               .height = 8,
                               .pixels = Pixels(128, {9, 9, 9}),
                               .resolutionX = 48,
                               .resolutionY = 48});
     },
     32.0f, 16.0f},
};

TEST_F(PictureTest, EveryFormatBecomesAPngOfTheSameSizeAndLeavesNoTemporaryFile) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    ImageResource image(Params(Picture(std::string("logo.") + c.name, c.make())));
    // The temporary file used by the conversion must be gone as soon as ConvertToPng returns, not
    // only when image is destroyed.
    ASSERT_EQ(image.ConvertToPng(), S_OK);
    EXPECT_TRUE(TempDirEmpty());
    float width = 0;
    float height = 0;
    ASSERT_EQ(image.PictureSize(&width, &height), S_OK);
    EXPECT_NEAR(width, c.width, 0.02);
    EXPECT_NEAR(height, c.height, 0.02);

    // The part holds the PNG, typed as one; a second write gives the same bytes.
    auto consumer = MakeComObject<test::FontPartConsumer>();
    // Each round asks for a new part, so outputs.back() is this round's output and outputs.front()
    // the first round's; round 1 checks that writing again repeats the same bytes.
    for (int round = 0; round < 2; ++round) {
      ComPtr<IUnknown> part;
      ComPtr<IPrintWriteStream> stream;
      ASSERT_EQ(
          consumer->GetNewEmptyPart(u"/WM.png", IID_IPartImage, part.ReleaseAndGetVoidAddressOf(),
                                    stream.ReleaseAndGetAddressOf()),
          S_OK);
      ASSERT_EQ(image.WritePart(part.Get(), stream.Get()), S_OK);
      const std::string& bytes = consumer->outputs.back()->bytes;
      EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
      EXPECT_EQ(bytes, consumer->outputs.front()->bytes);
      // The PNG must reach the stream in writes of at most 64 KiB each.
      for (ULONG size : consumer->outputs.back()->writeSizes) EXPECT_LE(size, 65536u);
      ComPtr<IPartImage> typed;
      ASSERT_EQ(part.As(typed), S_OK);
      EXPECT_EQ(static_cast<test::RecordingImagePart*>(typed.Get())->contentType, "image/png");
    }
  }
}

TEST_F(PictureTest, APictureThatCannotBeReadFailsClearlyAndLeavesNoTemporaryFile) {
  // 16 x 16 pixels of noise need 768 bytes of rows, so cutting the file to 300 keeps the header
  // but loses most rows, and decoding fails after the file has opened.
  Bytes cutRows = test::WriteBmp({.width = 16, .height = 16, .pixels = test::Noise(16 * 16 * 3)});
  cutRows.resize(300);
  struct Case {
    std::u16string file;
    HRESULT expected;
  } cases[] = {
      {Utf8ToUtf16((dir_ / "missing.png").string()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {Picture("words.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}), E_ACCESSDENIED},
      {Picture("cut.bmp", cutRows), E_ACCESSDENIED},
      {u"", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
  };
  // A missing file and an empty name both give file-not-found; bytes that open but do not decode
  // give E_ACCESSDENIED.
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.file));
    // A stale error from before is not taken for the conversion's.
    SetLastError(ERROR_ALREADY_EXISTS);
    ImageResource image(Params(c.file));
    EXPECT_EQ(image.ConvertToPng(), c.expected);
    float width = 0;
    float height = 0;
    // PictureSize reports the conversion's failure again, rather than a size of zero.
    EXPECT_EQ(image.PictureSize(&width, &height), c.expected);
    EXPECT_TRUE(TempDirEmpty());
  }
}

// text as a regular expression that matches only itself.
std::string Literal(const std::string& text) {
  // Puts a backslash before each regex metacharacter, with $& standing for the matched character,
  // so "logo.bmp" becomes "logo\.bmp".
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

TEST_F(PictureTest, ThePartIsNamedAfterTheFileAndKeyedByIt) {
  struct Case {
    const char16_t* file;
    const char* name;
  } cases[] = {
      {u"C:\\pics\\logo.bmp", "logo.bmp"},
      {u"/srv/pictures/seal.png", "seal.png"},
      {u"D:seal.gif", "seal.gif"},
      {u"plain.jpg", "plain.jpg"},
      // What a part name cannot hold is percent-encoded; other letters stay.
      {u"C:\\pics\\my logo [100%] #2.png", "my%20logo%20%5B100%25%5D%20%232.png"},
      {u"/srv/Gr\u00FC\u00DFe.png", "Gr\u00FC\u00DFe.png"},
  };
  // The name is what follows the last backslash, slash or drive colon; the key is the file string
  // unchanged.
  for (const Case& c : cases) {
    ImageResource image(Params(c.file));
    std::u16string key;
    std::u16string uri;
    ASSERT_EQ(image.GetResourceKey(&key), S_OK);
    ASSERT_EQ(image.GetPartUri(&uri), S_OK);
    EXPECT_EQ(key, c.file);
    // The part URI is /WM_, the encoded name, an underscore, one or more digits, then .png.
    EXPECT_TRUE(
        std::regex_match(Utf16ToUtf8(uri), std::regex("/WM_" + Literal(c.name) + "_[0-9]+\\.png")))
        << Utf16ToUtf8(uri);
  }
}

class BitmapOverlayTest : public PictureTest {
 protected:
  // Attaches before drawing, because Draw without an attached resource returns E_PENDING, and
  // hands back the page markup as UTF-8.
  std::string Markup(Overlay& overlay, const float size[2]) {
    auto page = MakeComObject<test::StreamPage>("");
    EXPECT_EQ(overlay.AttachResource(consumer.Get(), page.Get(), cache), S_OK);
    EXPECT_EQ(overlay.Draw(size, nullptr), S_OK);
    UniqueBstr text;
    EXPECT_EQ(overlay.GetMarkup(text.ResetAndGetAddressOf(), FALSE), S_OK);
    return Utf16ToUtf8(text.View());
  }
  std::u16string Logo() {
    // 300 x 150 pixels at 300 dpi: 96 x 48 page units.
    return Picture("logo.png", test::WritePng({.width = 300,
                                               .height = 150,
                                               .pixels = Pixels(45000, {0, 0, 255}),
                                               .pixelsPerMeter = 11811}));
  }
  // Shared by every overlay in one test, so a later overlay for the same picture finds the part
  // that an earlier one cached.
  ComPtr<test::FontPartConsumer> consumer = MakeComObject<test::FontPartConsumer>();
  ResourcePartCache cache;
};

TEST_F(BitmapOverlayTest, ThePictureFillsARectangleScaledAroundItsPlace) {
  const float letter[2] = {816, 1056};
  struct Case {
    int x, y, scaling, transparent;
    const char* data;
    const char* brush;
  } cases[] = {
      // Scaling 200: 192 x 96 around the page centre (408, 528).
      {0, 0, 200, 0, "M 312.00,480.00 L 312.00,576.00 504.00,576.00 504.00,480.00 z",
       "Opacity=\"1.00\" ViewboxUnits=\"Absolute\" Viewbox=\"0,0,96.00,48.00\" "
       "ViewportUnits=\"Absolute\" Viewport=\"312.00,480.00,192.00,96.00\""},
      // The top right corner, half size, half transparent.
      {100, 100, 50, 1, "M 792.00,-12.00 L 792.00,12.00 840.00,12.00 840.00,-12.00 z",
       "Opacity=\"0.50\" ViewboxUnits=\"Absolute\" Viewbox=\"0,0,96.00,48.00\" "
       "ViewportUnits=\"Absolute\" Viewport=\"792.00,-12.00,48.00,24.00\""},
  };
  const std::u16string logo = Logo();
  for (const Case& c : cases) {
    OverlayParams params = Params(logo, c.scaling, c.transparent);
    params.chosenItem.positionX = c.x;
    params.chosenItem.positionY = c.y;
    params.chosenItem.angle = 30;  // a picture is never turned
    BitmapWatermarkOverlay overlay(params);
    const std::string markup = Markup(overlay, letter);
    const std::string uri = Utf16ToUtf8(overlay.ResourceUri());
    EXPECT_EQ(markup, std::string("<Path Data=\"") + c.data +
                          "\"><Path.Fill><ImageBrush ImageSource=\"" + uri + "\" " + c.brush +
                          "/></Path.Fill></Path>");
    // The picture is drawn in front of the page content, never behind it.
    EXPECT_FALSE(overlay.DrawsBehind());
    EXPECT_TRUE(overlay.DrawsInFront());
  }
  // Both overlays used the part the first one made.
  EXPECT_EQ(consumer->created.size(), 1u);
}

TEST_F(BitmapOverlayTest, PagesShareOnePartAndAPictureGoneLaterDropsOnlyThatPage) {
  const std::u16string logo = Logo();
  const float letter[2] = {816, 1056};
  std::u16string first;
  for (int page = 0; page < 3; ++page) {
    // The factory, given a bitmap watermark and kDrawsBitmap, must build a BitmapWatermarkOverlay.
    std::unique_ptr<Overlay> overlay = CreateOverlay(Params(logo), kDrawsBitmap);
    ASSERT_TRUE(dynamic_cast<BitmapWatermarkOverlay*>(overlay.get()));
    Markup(*overlay, letter);
    if (page == 0) first = overlay->ResourceUri();
    EXPECT_EQ(overlay->ResourceUri(), first);
  }
  // Three pages made only one part, and it carries the URI every overlay reported.
  ASSERT_EQ(consumer->created.size(), 1u);
  EXPECT_EQ(consumer->created[0], first);

  // The part is cached, but the picture is gone: this page cannot draw it.
  fs::remove(dir_ / "logo.png");
  BitmapWatermarkOverlay gone(Params(logo));
  auto page = MakeComObject<test::StreamPage>("");
  // Attaching reads the picture again even though its part is cached, so the missing file fails
  // this page, which receives no part and cannot draw.
  EXPECT_EQ(gone.AttachResource(consumer.Get(), page.Get(), cache),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(page->receivedParts.empty());
  EXPECT_EQ(gone.Draw(letter, nullptr), E_PENDING);
}

TEST_F(BitmapOverlayTest, AFailedPartLeavesTheOverlayUnattached) {
  const std::u16string logo = Logo();
  BitmapWatermarkOverlay overlay(Params(logo));
  const float letter[2] = {816, 1056};
  EXPECT_EQ(overlay.Draw(letter, nullptr), E_PENDING);  // nothing attached yet
  consumer->failure = E_OUTOFMEMORY;
  auto page = MakeComObject<test::StreamPage>("");
  // The consumer's failure is passed on unchanged.
  EXPECT_EQ(overlay.AttachResource(consumer.Get(), page.Get(), cache), E_OUTOFMEMORY);
  EXPECT_TRUE(overlay.ResourceUri().empty());
  // The failed part is neither kept as the URI nor cached, so the next attach for this picture
  // tries again.
  EXPECT_EQ(cache.Lookup(logo), nullptr);
}

}  // namespace
}  // namespace kx
