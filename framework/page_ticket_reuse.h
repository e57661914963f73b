// PageTicketReuse: the page ticket made last, kept so that the next page made from the same
// things gets its content without another merge.
//
// A page ticket is the document ticket merged with the page's own ticket, or a copy of the
// document ticket when the page has none. The kept ticket stands for that result only while
// neither input can have changed, so it is found only when
// - the tickets above the page are the ones it was made from: none replaced or dropped since
//   (TicketsAboveChanged), and the document ticket not lent out since (DocumentLent): a
//   borrower may change the DOM GetTicket lends in place at any time until it gives it back
//   (DocumentReturned, which counts as a change) or the scope is updated; and
// - the page's own ticket has the same XML, or the page has none again.
// The kept DOM itself is never lent: every page gets a copy of its own, so that what a borrower
// does to one page's ticket never reaches another page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kx/com_ptr.h"
#include "msxml6.h"

namespace kx {

class PageTicketReuse {
 public:
  // A ticket above the page was replaced, dropped, or changed where it is.
  void TicketsAboveChanged() { ++revision_; }
  void DocumentLent() { documentLent_ = true; }
  void DocumentReturned() {
    documentLent_ = false;
    TicketsAboveChanged();
  }

  // The kept ticket of a page with that ticket of its own (ownXml; none when !ownTicket), or
  // null when the page ticket has to be made.
  IXMLDOMDocument2* Find(bool ownTicket, std::string_view ownXml) const;
  // Keeps made (which must never be lent) for the pages after, under the source that names it.
  void Keep(bool ownTicket, std::string ownXml, ComPtr<IXMLDOMDocument2> made,
            std::uint64_t source);
  std::uint64_t KeptSource() const { return source_; }
  // The ticket kept last, to be copied, never lent.
  IXMLDOMDocument2* Kept() const { return kept_.Get(); }

 private:
  std::uint64_t revision_ = 0;
  bool documentLent_ = false;
  std::uint64_t keptRevision_ = 0;
  bool ownTicket_ = false;
  std::string ownXml_;
  ComPtr<IXMLDOMDocument2> kept_;
  std::uint64_t source_ = 0;
};

}  // namespace kx
