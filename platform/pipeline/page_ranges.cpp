/*
 * Parses comma-separated page ranges, then sorts them and joins the ranges that overlap or touch,
 * so Contains can binary-search the list and After need look only at the last range.
 */
#include "page_ranges.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kx::pipeline {
namespace {

// A range with no end, such as 8-, ends here, past kMaxPage, so After is false for every page up
// to kMaxPage.
constexpr std::uint32_t kNoEnd = std::numeric_limits<std::uint32_t>::max();
// Page numbers beyond this are refused: no document the reader takes has that many pages.
constexpr std::uint32_t kMaxPage = 999999999;

bool ReadPage(std::string_view text, std::uint32_t& page) {
  // Only digits, and at most nine of them, are taken: the value fits in uint32, so the from_chars
  // result needs no check.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
    return false;
  std::from_chars(text.data(), text.data() + text.size(), page);
  return page >= 1 && page <= kMaxPage;
}

}  // namespace

PageRanges PageRanges::Parse(std::string_view text, std::string& error) {
  PageRanges result;
  result.text_ = text;
  const auto bad = [&](std::string_view item, const std::string& why) {
    error = "'" + std::string(item) + "' " + why + " (say e.g. 1-3,5,8-)";
    return PageRanges();
  };
  if (text.empty()) return bad(text, "is not a page range");
  // Looping while start <= size makes a trailing comma give an empty last item, so "1," fails on
  // ''.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    const std::size_t dash = item.find('-');
    Range range{};
    if (dash == std::string_view::npos) {
      if (!ReadPage(item, range.first)) return bad(item, "is not a page number from 1");
      range.last = range.first;
    } else {
      if (!ReadPage(item.substr(0, dash), range.first))
        return bad(item, "does not start with a page number from 1");
      const std::string_view end = item.substr(dash + 1);
      if (end.empty()) {
        range.last = kNoEnd;
      } else if (!ReadPage(end, range.last)) {
        return bad(item, "does not end with a page number from 1");
      } else if (range.last < range.first) {
        return bad(item, "runs backwards");
      }
    }
    result.ranges_.push_back(range);
  }
  std::sort(result.ranges_.begin(), result.ranges_.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  std::vector<Range> merged;
  for (const Range& range : result.ranges_) {
    // The uint64 sum cannot wrap for an open range. For example, "1-3,4-6,5" merges to 1-6, as 4
    // <= 3+1.
    if (!merged.empty() && range.first <= merged.back().last + std::uint64_t{1})
      merged.back().last = std::max(merged.back().last, range.last);
    else
      merged.push_back(range);
  }
  result.ranges_ = std::move(merged);
  return result;
}

bool PageRanges::Contains(std::uint32_t page) const {
  // Only the range just before the first one starting after page can hold it: for page 5 in 1-3,8-
  // that is 1-3, and 5 > 3 fails.
  const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), page,
                                      [](std::uint32_t p, const Range& r) { return p < r.first; });
  return after != ranges_.begin() && page <= std::prev(after)->last;
}

bool PageRanges::After(std::uint32_t page) const {
  return !ranges_.empty() && page >= ranges_.back().last;
}

}  // namespace kx::pipeline
