// PrintTicketManager: the print ticket in force at each scope of a job, as DOMs.
//
// The base is the user's ticket; the job, document and page tickets are the ticket of the
// scope above merged with the ticket the sequence, document or page carries, or a copy of it
// when the part carries none. Owns its four DOMs and the Print Ticket provider. Used only on
// the StartOperation thread of its filter.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "filterpipeline.h"
#include "kx/com_ptr.h"
#include "msxml6.h"
#include "page_ticket_reuse.h"
#include "prntvpt.h"

namespace kx {

enum TicketScope : int { kPageScope = 0, kDocumentScope = 1, kJobScope = 2 };

enum class TicketUse { kChange, kRead };

class PrintTicketManager {
 public:
  PrintTicketManager() = default;
  PrintTicketManager(const PrintTicketManager&) = delete;
  PrintTicketManager& operator=(const PrintTicketManager&) = delete;
  virtual ~PrintTicketManager();

  // Loads the user's ticket as the base, without the features no scope may inherit, and
  // opens the provider for the printer.
  HRESULT SetUserTicket(IPrintReadStream* stream, const WCHAR* printerName);

  HRESULT UpdateJobTicket(IFixedDocumentSequence* sequence);
  HRESULT UpdateDocumentTicket(IFixedDocument* document);
  // Lends the merged page ticket (see GetTicket): a DOM of the page's own, whatever use says
  // (kept for callers written when readers shared one). A page made from the same tickets as
  // the page before is not merged again (see PageTicketReuse).
  HRESULT UpdatePageTicket(IFixedPage* page, IXMLDOMDocument2** ticket,
                           TicketUse use = TicketUse::kChange);
  // The same without lending it: GetTicket(kPageScope) makes the page's copy when it is first
  // asked for, so a page whose ticket is never looked at costs no copy.
  HRESULT UpdatePageTicket(IFixedPage* page);
  // Names how the page ticket was made: pages with the same source got tickets of the same
  // content.
  std::uint64_t PageTicketSource() const { return pageSource_; }

  // Merges delta onto the ticket of the scope above and stores the result as the scope's.
  virtual HRESULT MergeTicket(int scope, IXMLDOMDocument2* delta);
  HRESULT LoadPartTicket(int scope, IPartPrintTicket* partTicket);
  HRESULT EnsureTickets(int scope);
  HRESULT ResetTickets(int scope);
  // Lends the scope's DOM: not to be released, nor held past the next update of that scope.
  // The borrower may change it in place: while the document ticket is out (until ReturnTicket
  // or the next update of its scope), every page ticket is made afresh.
  HRESULT GetTicket(int scope, IXMLDOMDocument2** ticket);
  // The borrower of the scope's DOM is done with it; what it changed holds from now on.
  void ReturnTicket(int scope);
  HRESULT CloneTicket(IXMLDOMDocument2* ticket, ComPtr<IXMLDOMDocument2>* clone);
  HRESULT GetCapabilities(IXMLDOMDocument2* ticket, ComPtr<IXMLDOMDocument2>* capabilities);
  // Writes the ticket as a new print ticket part "/PT_<tag>_<ticks>_<n>.xml"; the caller
  // attaches it to the part it belongs to.
  HRESULT WriteTicketPart(IXpsDocumentConsumer* consumer, IXMLDOMDocument2* ticket,
                          std::u16string_view tag, ComPtr<IPartPrintTicket>* part);
  // The same with the ticket's XML already at hand (see TicketXml).
  HRESULT WriteTicketPart(IXpsDocumentConsumer* consumer, std::string_view xml,
                          std::u16string_view tag, ComPtr<IPartPrintTicket>* part);
  // The ticket's XML as it is written into a ticket part.
  HRESULT TicketXml(IXMLDOMDocument2* ticket, std::string* xml);
  HRESULT ConvertTicketToDevMode(IXMLDOMDocument2* ticket, PDEVMODEW* devmode, ULONG* size);
  HRESULT ReleaseDevMode(PDEVMODEW devmode);

  bool HasJobTicket() const { return hasJobTicket_; }
  bool HasDocumentTicket() const { return hasDocumentTicket_; }
  bool HasPageTicket() const { return hasPageTicket_; }

 private:
  void CloseProvider();
  // The ticket of a scope, and of the scope above it (the base for the job).
  ComPtr<IXMLDOMDocument2>* TicketOf(int scope);
  ComPtr<IXMLDOMDocument2>* TicketAbove(int scope);
  // Updates a scope from the ticket its part carries, or makes it a copy of the scope above.
  HRESULT UpdateScope(int scope, HRESULT gotTicket, IPartPrintTicket* ticket, bool* hasTicket);
  std::u16string NewTicketPartName(std::u16string_view tag);
  HRESULT MakePageTicket(bool ownTicket, std::string ownXml);
  HRESULT ReadTicketPart(IPartPrintTicket* partTicket, std::string* xml);
  HRESULT MergeTicketXml(int scope, std::string_view xml);
  // The ticket of scope was replaced or dropped: page tickets made before are out of date.
  void TicketChanged(int scope);
  std::uint64_t NewSource() { return ++sources_; }

  ComPtr<IXMLDOMDocument2> baseTicket_;
  ComPtr<IXMLDOMDocument2> jobTicket_;
  ComPtr<IXMLDOMDocument2> documentTicket_;
  ComPtr<IXMLDOMDocument2> pageTicket_;
  HPTPROVIDER provider_ = nullptr;
  bool hasJobTicket_ = false;
  bool hasDocumentTicket_ = false;
  bool hasPageTicket_ = false;
  std::set<std::u16string> partNames_;  // names written in this job, kept unique
  std::uint64_t sources_ = 0;
  std::uint64_t pageSource_ = 0;
  PageTicketReuse reuse_;
  bool pageCopyPending_ = false;  // the page ticket is a copy of the kept one, not yet made
};

}  // namespace kx
