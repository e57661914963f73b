#include "page_scaler.h"

#include <algorithm>
#include <cmath>

namespace kx {
namespace {

// Microns per page unit, as the driver has always rounded it.
constexpr float kMicronsPerUnit = 264.58f;

float ToUnits(int microns) { return static_cast<float>(microns) / kMicronsPerUnit; }

PageBox ImageableBox(const ImageableAreaSettings& area) {
  return {ToUnits(area.originWidth), ToUnits(area.originHeight), ToUnits(area.extentWidth),
          ToUnits(area.extentHeight)};
}

// A ratio with a divisor that is no size (an empty box, a page without Width) is 1: the page
// stays as it is rather than vanishing or turning into NaN markup.
float Ratio(float target, float source) {
  const float ratio = target / source;
  return source > 0 && std::isfinite(ratio) ? ratio : 1.0f;
}

// The uniform scale that fits a source into a target, and the slack it leaves.
struct Fit {
  float scale;
  float slackX;
  float slackY;
};

Fit FitInto(float sourceWidth, float sourceHeight, float targetWidth, float targetHeight) {
  const float s1 = Ratio(targetWidth, sourceWidth);
  const float s2 = Ratio(targetHeight, sourceHeight);
  if (s1 > s2) return {s2, targetWidth - sourceWidth * s2, 0};
  return {s1, 0, targetHeight - sourceHeight * s1};
}

// The share of the slack that goes before the content, by alignment.
float AlignX(int alignment, float slack) {
  switch (alignment) {
    case kBottomLeft:
    case kLeftCenter:
    case kTopLeft:
      return 0;
    case kBottomRight:
    case kRightCenter:
    case kTopRight:
      return slack;
    default:
      return slack * 0.5f;
  }
}

float AlignY(int alignment, float slack) {
  switch (alignment) {
    case kTopCenter:
    case kTopLeft:
    case kTopRight:
      return 0;
    case kBottomCenter:
    case kBottomLeft:
    case kBottomRight:
      return slack;
    default:
      return slack * 0.5f;
  }
}

void AppendLength(TextBuffer& out, float length) {
  TextBuffer text;
  text.Format(u"%.2f", length);
  out.Append(text.View());
}

// Scale s, then translate (tx, ty): the six elements m11, m12, m21, m22, dx, dy.
void AppendTransform(TextBuffer& out, float scale, float tx, float ty) {
  TextBuffer text;
  text.Format(u"%.6f,%.6f,%.6f,%.6f,%.2f,%.2f", scale, 0.0f, 0.0f, scale, tx, ty);
  out.Append(text.View());
}

}  // namespace

void PageScaler::SetPage(float width, float height, const PageBox& bleedBox,
                         const PageBox& contentBox) {
  width_ = width;
  height_ = height;
  bleedBox_ = bleedBox;
  contentBox_ = contentBox;
}

// The media's width and height as the page has them: exchanged when the sheet is turned.
std::pair<float, float> PageScaler::PageSize() const {
  const MediaSizeSettings& media =
      settings_.option == kFitToPaper ? settings_.targetMedia : currentMedia_;
  const bool portrait =
      currentMedia_.orientation == kPortrait || currentMedia_.orientation == kReversePortrait;
  return {ToUnits(portrait ? media.width : media.height),
          ToUnits(portrait ? media.height : media.width)};
}

void PageScaler::AppendPageWidth(TextBuffer& out) const { AppendLength(out, PageWidth()); }

void PageScaler::AppendPageHeight(TextBuffer& out) const { AppendLength(out, PageHeight()); }

void PageScaler::AppendOpening(TextBuffer& out) const {
  const PageBox a = ImageableBox(before_);
  const PageBox after = ImageableBox(after_);
  const int alignment = settings_.alignment;
  float scale = 1;
  float tx = 0;
  float ty = 0;
  switch (settings_.option) {
    case kFitToPaper:
      scale = std::min(Ratio(after.width, a.width), Ratio(after.height, a.height));
      tx = after.x - a.x * scale;
      ty = after.y - a.y * scale;
      break;
    case kCustomSquare:
      scale = static_cast<float>(settings_.scale) / 100.0f;
      tx = ToUnits(settings_.offsetWidth) + after.x - a.x * scale;
      ty = ToUnits(settings_.offsetHeight) + after.y - a.y * scale;
      break;
    case kFitBleedToImageable:
    case kFitContentToImageable: {
      const PageBox& box = settings_.option == kFitBleedToImageable ? bleedBox_ : contentBox_;
      const Fit fit = FitInto(box.width, box.height, after.width, after.height);
      out.Append(u"<Canvas RenderTransform=\"");
      AppendTransform(out, fit.scale, after.x + AlignX(alignment, fit.slackX),
                      after.y + AlignY(alignment, fit.slackY));
      out.Append(u"\">");
      tx = -box.x;
      ty = -box.y;
      break;
    }
    case kFitMediaToImageable: {
      const Fit fit = FitInto(width_, height_, after.width, after.height);
      scale = fit.scale;
      tx = after.x + AlignX(alignment, fit.slackX);
      ty = after.y + AlignY(alignment, fit.slackY);
      break;
    }
    case kFitMediaToMedia: {
      const Fit fit = FitInto(width_, height_, PageWidth(), PageHeight());
      scale = fit.scale;
      tx = AlignX(alignment, fit.slackX);
      ty = AlignY(alignment, fit.slackY);
      break;
    }
    default:
      break;
  }
  out.Append(u"<Canvas RenderTransform=\"");
  AppendTransform(out, scale, tx, ty);
  const PageBox& c = contentBox_;
  TextBuffer clip;
  clip.Format(u"\" Clip=\"M %.2f,%.2f L %.2f,%.2f %.2f,%.2f %.2f,%.2f z\">", c.x, c.y,
              c.x + c.width, c.y, c.x + c.width, c.y + c.height, c.x, c.y + c.height);
  out.Append(clip.View());
}

void PageScaler::AppendClosing(TextBuffer& out) const {
  out.Append(HasOuterCanvas() ? u"</Canvas>\n</Canvas>\n" : u"</Canvas>\n");
}

}  // namespace kx
