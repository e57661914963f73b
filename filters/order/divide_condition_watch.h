// DivideConditionWatch: tells when the DivideCondition of the job information changes from one
// page ticket to the next: the pages before the change form a booklet of their own. Borrows
// the private namespace URI (the filter's); keeps a copy of the last value seen. One per job,
// used on the part loop's thread.
#pragma once

#include <cstdint>
#include <string>

#include "msxml6.h"

namespace kx {

class DivideConditionWatch {
 public:
  explicit DivideConditionWatch(const WCHAR* privateNamespace)
      : privateNamespace_(privateNamespace) {}

  // A new job ticket: no change is pending.
  void OnJobTicket() { changed_ = false; }
  // Reads the DivideCondition of a page's ticket and compares it with the last one seen.
  // source: how the ticket manager made the ticket (PageTicketSource); a ticket of the same
  // source as the one read last has the same value and is not read again. A failed read
  // compares nothing and is returned, but the page counts as seen.
  HRESULT OnPageTicket(IXMLDOMDocument2* ticket, std::uint64_t source);
  // The last page's value differs from the one before it.
  bool Changed() const { return changed_; }

 private:
  const WCHAR* privateNamespace_;
  bool changed_ = false;
  bool seen_ = false;
  bool kept_ = false;  // a value was read and kept
  std::u16string last_;
  std::uint64_t lastSource_ = 0;  // 0: none read
};

}  // namespace kx
