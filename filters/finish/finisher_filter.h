// FinisherFilter: treats every page it receives (composed sheets included) as a finished sheet
// side and mirrors, reverses or turns it and draws poster cut-out marks as the tickets ask
// (kxfinish). A transverse request feeds the media turned: the job and document tickets that
// ask for it go on with their media transposed, as do pages with their own ticket. All hooks
// run on the part loop's thread.
#pragma once

#include "finished_page_memo.h"
#include "xps_filter_base.h"

namespace kx {

class FinisherFilter : public XpsFilterBase {
 public:
  FinisherFilter() = default;

 protected:
  HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  HRESULT OnFixedDocument(IFixedDocument* document) override;
  HRESULT OnFixedPage(IFixedPage* page) override;

 private:
  // Best effort: a scope ticket of the part's own that asks for transverse feeding goes on
  // with its media transposed, as a new ticket part.
  template <class Part>
  void WriteScopeTicket(int scope, bool hasTicket, Part* part, std::u16string_view tag);
  // The settings of the page ticket lent by the manager, read once per ticket source.
  HRESULT LookupPage(IXMLDOMDocument2* ticket, FinishedPage** page);
  HRESULT WritePageTicket(IFixedPage* page, IXMLDOMDocument2* ticket, FinishedPage& finished);

  FinishedPageMemo pages_;
};

}  // namespace kx
