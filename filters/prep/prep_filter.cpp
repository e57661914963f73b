/*
 * Implements the prep filter's hooks. The job and document hooks rewrite their scope's ticket when
 * scaling changed it, then send the part on. The page hook reads the page's settings, attaches
 * overlay resources, rewrites the page markup and writes a changed page ticket before sending the
 * page. Each hook call builds a fresh PrepSettings from the shared ticket manager, property bag
 * and imageable-area memo, and for pages also from the overlay job cache.
 */
#include "prep_filter.h"

#include "kx/hresult_error.h"
#include "prep_page_rewriter.h"
#include "prep_settings.h"
#include "rewrite_page.h"

namespace kx {

template <class Attach>
void PrepFilter::RewriteScopeTicket(int scope, bool hasTicket, const char16_t* tag, Attach attach) {
  if (!hasTicket) return;
  // The boundary's HRESULT is dropped, so the caller goes on to send the part whatever happens
  // here.
  HResultBoundary([&] {
    IXMLDOMDocument2* lent = nullptr;
    ComPtr<IXMLDOMDocument2> ticket;
    HRESULT hr = ticketManager_.GetTicket(scope, &lent);
    // The manager's ticket is only lent, so scaling works on a clone and the ticket the manager
    // keeps stays as read.
    if (SUCCEEDED(hr)) hr = ticketManager_.CloneTicket(lent, &ticket);
    if (FAILED(hr)) return hr;
    PrepSettings settings(ticketManager_, privateNamespace_.View(), propertyBag_.Get(),
                          imageableAreas_);
    BOOL changed = FALSE;
    hr = settings.PrepareScaling(ticket.Get(), &changed);
    // No new part is written when scaling failed, is inactive or left the ticket unchanged; hr is
    // then either S_OK or the failure.
    if (FAILED(hr) || !settings.ScalingActive() || !changed) return hr;
    ComPtr<IPartPrintTicket> part;
    hr = ticketManager_.WriteTicketPart(writer_.Get(), ticket.Get(), tag, &part);
    return FAILED(hr) ? hr : attach(part.Get());
  });
}

HRESULT PrepFilter::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  // Before the writer exists, each hook returns E_PENDING without touching any ticket.
  if (!writer_) return E_PENDING;
  const HRESULT hr = ticketManager_.UpdateJobTicket(sequence);
  // A failed ticket update stops the sequence from being sent, and that failure is returned.
  if (FAILED(hr)) return hr;
  RewriteScopeTicket(kJobScope, ticketManager_.HasJobTicket(), u"SC_JOB",
                     [&](IPartPrintTicket* part) { return sequence->SetPrintTicket(part); });
  return writer_->SendFixedDocumentSequence(sequence);
}

HRESULT PrepFilter::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  if (!writer_) return E_PENDING;
  const HRESULT hr = ticketManager_.UpdateDocumentTicket(document);
  if (FAILED(hr)) return hr;
  RewriteScopeTicket(kDocumentScope, ticketManager_.HasDocumentTicket(), u"SC_DOC",
                     [&](IPartPrintTicket* part) { return document->SetPrintTicket(part); });
  return writer_->SendFixedDocument(document);
}

HRESULT PrepFilter::RewritePage(IFixedPage* page, PrepSettings& settings) {
  return RewritePageInPlace(page, [&](IPrintWriteStream* stream) {
    return ComPtr<PageMarkupRewriter>(
        MakeComObject<PrepPageRewriter>(stream, settings.Watermark(), settings.HeaderFooter(),
                                        settings.Scaler(), settings.ImageableArea())
            .Get());
  });
}

HRESULT PrepFilter::OnFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  if (!writer_) return E_PENDING;
  IXMLDOMDocument2* ticket = nullptr;
  // The ticket is changed in place: a copy of the one the manager keeps as made.
  HRESULT hr = ticketManager_.UpdatePageTicket(page, &ticket, TicketUse::kChange);
  if (FAILED(hr)) return hr;

  PrepSettings settings(ticketManager_, privateNamespace_.View(), propertyBag_.Get(),
                        imageableAreas_, &overlayCache_);
  BOOL changed = FALSE;
  hr = settings.ReadPageSettings(ticket, pageCount_);
  if (SUCCEEDED(hr)) hr = settings.PrepareScaling(ticket, &changed);
  // A device that cannot say its imageable area leaves the page as it came.
  if (hr == kElementNotFound) return writer_->SendFixedPage(page);
  if (FAILED(hr)) return hr;
  // When the settings report no work, the page is sent as it came and its ticket is not written.
  if (!settings.HasWork()) return writer_->SendFixedPage(page);

  // Resource parts are attached before the rewrite, since the markup refers to their part names.
  settings.AttachOverlayResources(writer_.Get(), page, resourceParts_);
  hr = RewritePage(page, settings);
  // The page ticket part is written only after a successful rewrite, only when scaling changed the
  // ticket, and only for a page that has a ticket of its own.
  if (SUCCEEDED(hr) && changed && ticketManager_.HasPageTicket()) {
    ComPtr<IPartPrintTicket> part;
    hr = ticketManager_.WriteTicketPart(writer_.Get(), ticket, u"SC", &part);
    if (SUCCEEDED(hr)) hr = page->SetPrintTicket(part.Get());
  }
  // A failure in the rewrite or in writing the ticket stops the page from being sent and is
  // returned.
  return FAILED(hr) ? hr : writer_->SendFixedPage(page);
}

}  // namespace kx
