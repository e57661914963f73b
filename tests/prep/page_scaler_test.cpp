// The scaling plan's page size and Canvas markup: every option's transform and clip, every
// alignment's share of the slack, and the guards against boxes that are no size.
#include "page_scaler.h"

#include <gtest/gtest.h>

#include <string>

#include "kx/utf16.h"

namespace kx {
namespace {

// A4 and Letter with the driver's margins (3 mm, bottom 5 mm), in microns.
constexpr ImageableAreaSettings kA4Area = {204000, 289000, 3000, 3000, 204000, 289000};
// The margins are taken off the paper: 210000 − 2 × 3000 = 204000 across and 297000 − 3000 − 5000
// = 289000 down for A4, 215900 − 6000 = 209900 and 279400 − 8000 = 271400 for Letter.
constexpr ImageableAreaSettings kLetterArea = {209900, 271400, 3000, 3000, 209900, 271400};
// The clip drawn from kPage, the 793.76 by 1122.56 page box that every case but the content one
// passes to SetPage.
constexpr char kWholePageClip[] =
    "Clip=\"M 0.00,0.00 L 793.76,0.00 793.76,1122.56 0.00,1122.56 z\">";

MediaSizeSettings A4(int orientation = kPortrait) {
  MediaSizeSettings media;
  media.mediaName = u"ISOA4";
  media.width = 210000;
  media.height = 297000;
  media.orientation = orientation;
  return media;
}

ScalingSettings Request(int option, int alignment = kCenter) {
  ScalingSettings settings;
  settings.option = option;
  settings.alignment = alignment;
  return settings;
}

std::string Opening(const PageScaler& scaler) {
  TextBuffer out;
  scaler.AppendOpening(out);
  return Utf16ToUtf8(out.View());
}

std::string Closing(const PageScaler& scaler) {
  TextBuffer out;
  scaler.AppendClosing(out);
  return Utf16ToUtf8(out.View());
}

std::string PageSizeText(const PageScaler& scaler) {
  TextBuffer out;
  scaler.AppendPageWidth(out);
  out.Append(u'x');
  scaler.AppendPageHeight(out);
  return Utf16ToUtf8(out.View());
}

constexpr PageBox kPage = {0, 0, 793.76f, 1122.56f};

TEST(PageScaler, EachOptionGivesItsTransformAndClipsToTheContentBox) {
  ScalingSettings custom = Request(kCustomSquare, kTopLeft);
  custom.scale = 50;
  custom.offsetWidth = 0;
  custom.offsetHeight = 0;
  struct Case {
    const char* name;
    ScalingSettings settings;
    // For FitToPaper, Letter's 271400 down over A4's 289000 gives 0.939100, below the across ratio
    // 209900 / 204000, so the height decides; the offset 11.34 − 0.9391 × 11.34 = 0.69 brings the
    // A4 imageable origin onto Letter's.
    ImageableAreaSettings after;
    // Boxes are x, y, width, height, as the content case's clip shows (20 + 753.76 = 773.76). In
    // the bleed case the A4 imageable area, about 771.03 by 1092.30, over the 813.76-wide bleed
    // gives 0.947495; the height keeps about 9.72 of slack, half of it added to 11.34 gives 16.20,
    // and the inner canvas moves the bleed's corner at −10 to 0.
    PageBox bleed;
    // In the content case 1092.30 / 1082.56 ≈ 1.008995 is the smaller ratio; top-left puts the box
    // at the imageable origin, and the inner −20 shift with its clip keeps only the content box.
    PageBox content;
    // In the media case the page's own 793.76 across decides, 771.03 / 793.76 ≈ 0.971368, and
    // bottom alignment adds all the vertical slack: 11.34 + 1092.30 − 0.971368 × 1122.56 ≈ 13.22.
    std::string expected;
  } cases[] = {
      {"None", Request(kScalingNone), kA4Area, kPage, kPage,
       std::string("<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,0.00,0.00\" ") +
           kWholePageClip},
      // The A4 imageable area fitted into Letter's: the imageable origins meet.
      {"FitToPaper", Request(kFitToPaper), kLetterArea, kPage, kPage,
       std::string("<Canvas RenderTransform=\"0.939100,0.000000,0.000000,0.939100,0.69,0.69\" ") +
           kWholePageClip},
      // Half size, the imageable origin (11.34, 11.34) kept where it was.
      {"CustomSquare", custom, kA4Area, kPage, kPage,
       std::string("<Canvas RenderTransform=\"0.500000,0.000000,0.000000,0.500000,5.67,5.67\" ") +
           kWholePageClip},
      {"FitApplicationBleedSizeToPageImageableSize",
       Request(kFitBleedToImageable),
       kA4Area,
       {-10, -10, 813.76f, 1142.56f},
       kPage,
       std::string("<Canvas RenderTransform=\"0.947495,0.000000,0.000000,0.947495,11.34,16.20\">"
                   "<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,10.00,10.00\" ") +
           kWholePageClip},
      {"FitApplicationContentSizeToPageImageableSize",
       Request(kFitContentToImageable, kTopLeft),
       kA4Area,
       kPage,
       {20, 20, 753.76f, 1082.56f},
       "<Canvas RenderTransform=\"1.008995,0.000000,0.000000,1.008995,11.34,11.34\">"
       "<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,-20.00,-20.00\" "
       "Clip=\"M 20.00,20.00 L 773.76,20.00 773.76,1102.56 20.00,1102.56 z\">"},
      {"FitApplicationMediaSizeToPageImageableSize", Request(kFitMediaToImageable, kBottomRight),
       kA4Area, kPage, kPage,
       std::string("<Canvas RenderTransform=\"0.971368,0.000000,0.000000,0.971368,11.34,13.22\" ") +
           kWholePageClip},
  };
  for (const Case& c : cases) {
    PageScaler scaler(c.settings, A4(), kA4Area, c.after);
    scaler.SetPage(793.76f, 1122.56f, c.bleed, c.content);
    EXPECT_EQ(Opening(scaler), c.expected) << c.name;
    // Only the two options that fit a page box open a second, shifting canvas, so they need two
    // closing tags.
    const bool twoCanvases =
        c.settings.option == kFitBleedToImageable || c.settings.option == kFitContentToImageable;
    EXPECT_EQ(Closing(scaler), twoCanvases ? "</Canvas>\n</Canvas>\n" : "</Canvas>\n") << c.name;
  }
}

TEST(PageScaler, AlignmentPlacesTheSlackOfAFit) {
  // A tall page leaves slack across, a wide one leaves it down; (tx, ty) for each.
  struct Case {
    int alignment;
    const char* tall;
    const char* wide;
  } cases[] = {
      {kBottomCenter, "123.78,11.34", "11.34,718.12"},
      {kBottomLeft, "11.34,11.34", "11.34,718.12"},
      {kBottomRight, "236.22,11.34", "11.34,718.12"},
      {kCenter, "123.78,11.34", "11.34,364.73"},
      {kLeftCenter, "11.34,11.34", "11.34,364.73"},
      {kRightCenter, "236.22,11.34", "11.34,364.73"},
      {kTopCenter, "123.78,11.34", "11.34,11.34"},
      {kTopLeft, "11.34,11.34", "11.34,11.34"},
      {kTopRight, "236.22,11.34", "11.34,11.34"},
  };
  for (const Case& c : cases) {
    // Fitting a 400 × 800 page into about 771.03 × 1092.30 takes 1092.30 / 800 = 1.365372 and
    // leaves 771.03 − 546.15 = 224.88 across: left adds none to 11.34, centre half (123.78), right
    // all (236.22). The 800 × 400 page takes 0.963792 and leaves 706.78 down, giving 11.34, 364.73
    // and 718.12.
    PageScaler scaler(Request(kFitMediaToImageable, c.alignment), A4(), kA4Area, kA4Area);
    scaler.SetPage(400, 800, {0, 0, 400, 800}, {0, 0, 400, 800});
    EXPECT_NE(Opening(scaler).find(std::string("1.365372,") + c.tall + "\""), std::string::npos)
        << c.alignment << " " << Opening(scaler);
    scaler.SetPage(800, 400, {0, 0, 800, 400}, {0, 0, 800, 400});
    EXPECT_NE(Opening(scaler).find(std::string("0.963792,") + c.wide + "\""), std::string::npos)
        << c.alignment << " " << Opening(scaler);
  }
}

TEST(PageScaler, APageOfThePapersSizeFitsTheMediaUnchanged) {
  PageScaler scaler(Request(kFitMediaToMedia), A4(), kA4Area, kA4Area);
  const float w = scaler.PageWidth();
  const float h = scaler.PageHeight();
  // A page exactly the paper's size fits at scale 1 with no shift, and the clip follows that page
  // rather than kPage.
  scaler.SetPage(w, h, {0, 0, w, h}, {0, 0, w, h});
  EXPECT_EQ(Opening(scaler),
            "<Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,0.00,0.00\" "
            "Clip=\"M 0.00,0.00 L 793.71,0.00 793.71,1122.53 0.00,1122.53 z\">");
}

TEST(PageScaler, PageSizeIsTheTargetPaperForFitToPaperAndTurnsWithTheOrientation) {
  const ScalingSettings fit = Request(kFitToPaper);  // the target defaults to Letter
  struct Case {
    ScalingSettings settings;
    int orientation;
    const char* expected;
  } cases[] = {
      {Request(kScalingNone), kPortrait, "793.71x1122.53"},
      {Request(kScalingNone), kReversePortrait, "793.71x1122.53"},
      {Request(kCustomSquare), kLandscape, "1122.53x793.71"},
      {Request(kCustomSquare), kReverseLandscape, "1122.53x793.71"},
      {fit, kPortrait, "816.01x1056.01"},
      {fit, kLandscape, "1056.01x816.01"},
  };
  // Landscape and reverse landscape swap width and height, and each reverse orientation gives the
  // same size as its plain one; FitToPaper pages take Letter's 816.01 by 1056.01 instead of A4.
  for (const Case& c : cases) {
    const PageScaler scaler(c.settings, A4(c.orientation), kA4Area, kA4Area);
    EXPECT_EQ(PageSizeText(scaler), c.expected) << c.settings.option << " " << c.orientation;
  }
}

TEST(PageScaler, BoxesThatAreNoSizeScaleByOneInsteadOfWritingInfinity) {
  const ImageableAreaSettings empty = {0, 0, 0, 0, 0, 0};
  // With an empty source area the fit ratio would divide by zero; the test expects a scale of 1
  // instead.
  const PageScaler fit(Request(kFitToPaper), A4(), empty, kLetterArea);
  EXPECT_NE(Opening(fit).find("RenderTransform=\"1.000000,"), std::string::npos) << Opening(fit);

  PageScaler media(Request(kFitMediaToImageable), A4(), kA4Area, kA4Area);
  // A page of zero size is the same case for the media fit, and the text must not spell out
  // infinity or not-a-number.
  media.SetPage(0, 0, {}, {});
  const std::string text = Opening(media);
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

TEST(PageScaler, IsActiveForARequestOrAPageSizeToCorrect) {
  ScalingSettings correct;
  correct.correctFixedPageSize = 1;
  // Default settings do nothing; either a correction of the page size or a scaling option such as
  // kCustomSquare makes the plan active.
  EXPECT_FALSE(PageScaler(ScalingSettings(), A4(), kA4Area, kA4Area).IsActive());
  EXPECT_TRUE(PageScaler(correct, A4(), kA4Area, kA4Area).IsActive());
  EXPECT_TRUE(PageScaler(Request(kCustomSquare), A4(), kA4Area, kA4Area).IsActive());
}

}  // namespace
}  // namespace kx
