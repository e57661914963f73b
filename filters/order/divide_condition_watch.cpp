/*
 * Compares each page ticket's DivideCondition with the previous page's, and skips the read when a
 * nonzero source repeats the one read last.
 */
#include "divide_condition_watch.h"

#include "job_info_settings.h"
#include "kx/hresult_error.h"

namespace kx {

HRESULT DivideConditionWatch::OnPageTicket(IXMLDOMDocument2* ticket, std::uint64_t source) {
  // Cleared first, so a repeated source or a failed read reports no change.
  changed_ = false;
  if (source != 0 && source == lastSource_) {
    seen_ = true;
    return S_OK;
  }
  JobInfoSettings info;
  const HRESULT hr = HResultBoundary([&] {
    const PrintTicketDocument document(TicketRoot::PrintTicket,
                                       privateNamespace_ ? privateNamespace_ : u"", ticket);
    return ReadJobInfo(document, &info);
  });
  const bool seenBefore = seen_;
  seen_ = true;
  if (FAILED(hr)) {
    // Zero makes the next ticket be read even when its source matches.
    lastSource_ = 0;
    return hr;
  }
  // A page before it without a value read counts as a different value.
  changed_ = seenBefore && (!kept_ || info.divideCondition != last_);
  last_ = std::move(info.divideCondition);
  kept_ = true;
  lastSource_ = source;
  return hr;
}

}  // namespace kx
