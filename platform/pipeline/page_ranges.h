// Page ranges as lp's page-ranges option writes them: "1-3,5,8-" (a page, a closed range, or a
// range to the end), numbered from 1 over the whole input document, all its documents in turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::pipeline {

class PageRanges {
 public:
  // Ranges from their text; `error` gets one line saying what is wrong when it is not good.
  static PageRanges Parse(std::string_view text, std::string& error);

  bool Empty() const { return ranges_.empty(); }
  bool Contains(std::uint32_t page) const;
  // No page after `page` is in a range.
  bool After(std::uint32_t page) const;
  const std::string& Text() const { return text_; }

 private:
  struct Range {
    std::uint32_t first;
    std::uint32_t last;
  };
  std::vector<Range> ranges_;  // sorted and merged
  std::string text_;
};

}  // namespace kx::pipeline
