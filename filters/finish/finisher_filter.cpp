/*
 * Handles the sequence, document and page parts as they pass through. For each part, the scope's
 * ticket is first updated in the ticket manager, and then the part is sent on to the writer. Job
 * and document tickets that ask for transverse feeding are cloned, given the turned media and
 * attached as new ticket parts. A page is rewritten in place when its settings need a transform or
 * marks, and a page with its own ticket gets a ticket with the fed media. Page settings come from
 * the memo, which reads each ticket source once.
 */
#include "finisher_filter.h"

#include "finisher_page_rewriter.h"
#include "rewrite_page.h"

namespace kx {
namespace {

// The rewriter only borrows settings, so the memo entry they come from must live until the page
// has been rewritten.
HRESULT RewriteFinishedPage(IFixedPage* page, const FinisherSettings& settings) {
  return RewritePageInPlace(page, [&](IPrintWriteStream* stream) {
    return ComPtr<PageMarkupRewriter>::Attach(new FinisherPageRewriter(stream, settings));
  });
}

}  // namespace

template <class Part>
void FinisherFilter::WriteScopeTicket(int scope, bool hasTicket, Part* part,
                                      std::u16string_view tag) {
  IXMLDOMDocument2* ticket = nullptr;
  // A part without a ticket of its own, or one the manager cannot give, goes on with its ticket
  // untouched; errors here never stop the part.
  if (!hasTicket || FAILED(ticketManager_.GetTicket(scope, &ticket))) return;
  // The manager's ticket stays as merged: the pages are turned from it.
  ComPtr<IXMLDOMDocument2> copy;
  if (FAILED(ticketManager_.CloneTicket(ticket, &copy))) return;
  FinisherSettings settings;
  settings.ticketManager = &ticketManager_;
  bool changed = false;
  // changed is set only for a transverse request, so every other ticket is left as it came.
  if (FAILED(ReadFinisherSettings(&settings, copy.Get(), &changed)) || !changed) return;
  ComPtr<IPartPrintTicket> written;
  if (SUCCEEDED(ticketManager_.WriteTicketPart(writer_.Get(), copy.Get(), tag, &written)))
    part->SetPrintTicket(written.Get());
}

HRESULT FinisherFilter::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  // A failed update stops the part, while a failed scope ticket write does not.
  const HRESULT hr = ticketManager_.UpdateJobTicket(sequence);
  if (FAILED(hr)) return hr;
  WriteScopeTicket(kJobScope, ticketManager_.HasJobTicket(), sequence, u"FI_JOB");
  return writer_->SendFixedDocumentSequence(sequence);
}

HRESULT FinisherFilter::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  const HRESULT hr = ticketManager_.UpdateDocumentTicket(document);
  if (FAILED(hr)) return hr;
  WriteScopeTicket(kDocumentScope, ticketManager_.HasDocumentTicket(), document, u"FI_DOC");
  return writer_->SendFixedDocument(document);
}

// On a miss the requests are read and kept in place of the earlier entry. On failure nothing is
// kept and *page stays null, so the next page of that source reads the ticket again.
HRESULT FinisherFilter::LookupPage(IXMLDOMDocument2* ticket, FinishedPage** page) {
  const std::uint64_t source = ticketManager_.PageTicketSource();
  *page = pages_.Find(source);
  if (*page) return S_OK;
  FinishedPage read;
  read.settings.ticketManager = &ticketManager_;
  const HRESULT hr = ReadFinisherRequests(&read.settings, ticket, &read.feedMedia);
  if (SUCCEEDED(hr)) *page = &pages_.Keep(source, std::move(read));
  return hr;
}

HRESULT FinisherFilter::WritePageTicket(IFixedPage* page, IXMLDOMDocument2* ticket,
                                        FinishedPage& finished) {
  // The ticket text is made once per memo entry and reused by the later pages of the same source.
  if (finished.ticketXml.empty()) {
    // The lent ticket is shared with the pages of the same source: the media goes into a copy.
    ComPtr<IXMLDOMDocument2> copy;
    HRESULT hr = ticketManager_.CloneTicket(ticket, &copy);
    if (SUCCEEDED(hr)) hr = WriteFeedMedia(copy.Get(), finished.feedMedia);
    if (SUCCEEDED(hr)) hr = ticketManager_.TicketXml(copy.Get(), &finished.ticketXml);
    if (FAILED(hr)) {
      // Cleared so a half-made text is never taken as done and the next page tries again.
      finished.ticketXml.clear();
      return hr;
    }
  }
  ComPtr<IPartPrintTicket> part;
  const HRESULT hr =
      ticketManager_.WriteTicketPart(writer_.Get(), finished.ticketXml, u"FI", &part);
  return FAILED(hr) ? hr : page->SetPrintTicket(part.Get());
}

HRESULT FinisherFilter::OnFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  // Pages cannot be sent before the writer exists.
  if (!writer_) return E_PENDING;
  IXMLDOMDocument2* ticket = nullptr;
  // Only read: the pages without a ticket of their own share it.
  HRESULT hr = ticketManager_.UpdatePageTicket(page, &ticket, TicketUse::kRead);
  // No ticket to be had: the page goes on as it came.
  if (hr == kElementNotFound) return writer_->SendFixedPage(page);
  FinishedPage* finished = nullptr;
  // LookupPage sets finished whenever it succeeds, so the dereferences below follow only a
  // success.
  if (SUCCEEDED(hr)) hr = LookupPage(ticket, &finished);
  if (SUCCEEDED(hr) && finished->settings.RewritesPage())
    hr = RewriteFinishedPage(page, finished->settings);
  // Only a page with its own ticket gets a new one, in either transverse mode; for
  // kTransverseLandscape this is the only change to the page.
  if (SUCCEEDED(hr) && ticketManager_.HasPageTicket() &&
      finished->settings.transverse != kNotTransverse)
    hr = WritePageTicket(page, ticket, *finished);
  return FAILED(hr) ? hr : writer_->SendFixedPage(page);
}

}  // namespace kx
