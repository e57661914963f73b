// FinishedPageMemo: what the finisher read from the last page ticket, kept for the pages after
// it whose ticket has the same source (PrintTicketManager::PageTicketSource): the pages of a
// document mostly share one ticket, and reading it costs more than rewriting a page. An entry
// is stale once the source changes; the finisher never changes a lent ticket, so nothing else
// makes it stale and no one has to clear it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "finisher_settings.h"

namespace kx {

struct FinishedPage {
  FinisherSettings settings;
  MediaSizeSettings feedMedia;  // for a transverse request (see ReadFinisherRequests)
  std::string ticketXml;        // the page ticket with feedMedia written in; empty until made
};

class FinishedPageMemo {
 public:
  // The entry for this source, or null.
  FinishedPage* Find(std::uint64_t source) { return kept_ && source == source_ ? &page_ : nullptr; }
  FinishedPage& Keep(std::uint64_t source, FinishedPage page) {
    source_ = source;
    page_ = std::move(page);
    kept_ = true;
    return page_;
  }

 private:
  bool kept_ = false;
  std::uint64_t source_ = 0;
  FinishedPage page_;
};

}  // namespace kx
