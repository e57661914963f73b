// MeasuredTextMemo: what a font resource measured and read for a text in a font, kept for the
// job, so that the pages of a job whose overlay text does not change measure it once. At most
// kMaxEntries texts are kept (each holds its font's bytes); later texts are measured every
// time. One per filter object, on the part loop's thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "font_tables.h"
#include "wingdi.h"

namespace kx {

struct MeasuredText {
  SIZE extent{};
  TEXTMETRICW metrics{};
  std::vector<std::int32_t> advances;
  std::shared_ptr<const std::vector<std::uint8_t>> fontData;
  LineMetrics lines;
};

class MeasuredTextMemo {
 public:
  // Face name, size, italic, bold, character set, text.
  using Key = std::tuple<std::u16string, int, int, int, BYTE, std::u16string>;
  static constexpr std::size_t kMaxEntries = 8;

  const MeasuredText* Find(const Key& key) const;
  void Remember(const Key& key, const MeasuredText& measured);

 private:
  std::map<Key, MeasuredText> entries_;
};

}  // namespace kx
