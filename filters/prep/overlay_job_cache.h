// OverlayJobCache: what the overlays of a job keep from page to page: the loaded language
// libraries and the measured texts. Owned by the filter object; the overlays borrow it.
#pragma once

#include "language_libraries.h"
#include "measured_text_memo.h"

namespace kx {

struct OverlayJobCache {
  LanguageLibraries languageLibraries;
  MeasuredTextMemo measuredTexts;
};

}  // namespace kx
