// OverlayJobCache: what the overlays of a job keep from page to page: the loaded language
// libraries, the measured texts, and the header/footer lines as composed and as drawn, which
// do not change while their inputs do not. Owned by the filter object; the overlays borrow it.
#pragma once

#include <map>
#include <string>

#include "language_libraries.h"
#include "measured_text_memo.h"

namespace kx {

// Texts by a key that names everything they were made from; at most kMaxEntries are kept.
class TextMemo {
 public:
  static constexpr std::size_t kMaxEntries = 8;

  const std::u16string* Find(const std::u16string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  void Remember(const std::u16string& key, const std::u16string& text) {
    if (entries_.size() < kMaxEntries) entries_.emplace(key, text);
  }

 private:
  std::map<std::u16string, std::u16string> entries_;
};

struct OverlayJobCache {
  LanguageLibraries languageLibraries;
  MeasuredTextMemo measuredTexts;
  TextMemo composedLines;  // the header/footer text
  TextMemo drawnLines;     // the header/footer markup
};

}  // namespace kx
