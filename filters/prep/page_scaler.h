// PageScaler: the scaling plan of one page. Gives the FixedPage size the page is scaled onto
// and the Canvas markup that wraps the page content with the scaling transform and a clip of
// the content box. Made by PrepareScaling for one hook call; the page rewriter sets the page's
// size and boxes before it asks for the markup.
#pragma once

#include <utility>

#include "media_size_settings.h"
#include "page_box.h"
#include "scaling_settings.h"
#include "text_buffer.h"

namespace kx {

class PageScaler {
 public:
  PageScaler(const ScalingSettings& settings, const MediaSizeSettings& currentMedia,
             const ImageableAreaSettings& before, const ImageableAreaSettings& after)
      : settings_(settings), currentMedia_(currentMedia), before_(before), after_(after) {}

  // Active: a scaling request, or a page size to correct.
  bool IsActive() const {
    return settings_.option != kScalingNone || settings_.correctFixedPageSize != 0;
  }

  // The page as the rewriter read it: its Width and Height and its two boxes.
  void SetPage(float width, float height, const PageBox& bleedBox, const PageBox& contentBox);

  // The FixedPage Width and Height to write, "%.2f".
  void AppendPageWidth(TextBuffer& out) const;
  void AppendPageHeight(TextBuffer& out) const;
  // One Canvas start tag, or two (the outer one fitting the bleed or content box).
  void AppendOpening(TextBuffer& out) const;
  void AppendClosing(TextBuffer& out) const;

  // The scaled page size (Pw, Ph): the target paper for FitToPaper, else the ticket's media,
  // turned for a landscape orientation.
  float PageWidth() const { return PageSize().first; }
  float PageHeight() const { return PageSize().second; }

 private:
  std::pair<float, float> PageSize() const;
  bool HasOuterCanvas() const {
    return settings_.option == kFitBleedToImageable || settings_.option == kFitContentToImageable;
  }

  ScalingSettings settings_;
  MediaSizeSettings currentMedia_;
  ImageableAreaSettings before_;
  ImageableAreaSettings after_;
  PageBox bleedBox_;
  PageBox contentBox_;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace kx
