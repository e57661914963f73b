/*
 * Find matches a page against the kept ticket by revision, loan state and the page's own XML. Keep
 * records the current revision, so any later change to the tickets above makes the kept one
 * unmatched.
 */
#include "page_ticket_reuse.h"

#include <utility>

namespace kx {

IXMLDOMDocument2* PageTicketReuse::Find(bool ownTicket, std::string_view ownXml) const {
  const bool same = kept_ && !documentLent_ && keptRevision_ == revision_ &&
                    ownTicket_ == ownTicket && ownXml_ == ownXml;
  return same ? kept_.Get() : nullptr;
}

void PageTicketReuse::Keep(bool ownTicket, std::string ownXml, ComPtr<IXMLDOMDocument2> made,
                           std::uint64_t source) {
  // Later TicketsAboveChanged calls move revision_ past this value.
  keptRevision_ = revision_;
  ownTicket_ = ownTicket;
  ownXml_ = std::move(ownXml);
  kept_ = std::move(made);
  source_ = source;
}

}  // namespace kx
