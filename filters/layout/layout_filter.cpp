/*
 * Drives the layout filter's part loop. Each sequence, document and page first updates the ticket
 * of its scope through the ticket manager and has its settings reconciled into the job state. It
 * is then forwarded or, for a page, planned, placed into slots and written onto sheets. A new
 * sequence first flushes the open sheet and then resets the job, and the end of the stream flushes
 * the last sheet. The job's current ticket is set for each scope and dropped once that scope is
 * done.
 */
#include "layout_filter.h"

#include "device_imageable_area.h"
#include "document_visitor.h"
#include "kx/scoped_variant.h"
#include "page_planner.h"
#include "sequence_visitor.h"
#include "settings_reconciler.h"
#include "sheet_writer.h"
#include "slot_placer.h"

namespace kx {

HRESULT LayoutFilter::ConnectStreams() {
  const HRESULT hr = XpsFilterBase::ConnectStreams();
  ScopedVariant rotation;
  // Only a 4-byte integer variant is taken; any other type or a failed read keeps the rotation the
  // job already has, and the base connect result is returned either way.
  if (propertyBag_ && SUCCEEDED(propertyBag_->GetProperty(u"LandscapeRotation", rotation.Out())) &&
      (rotation.Get().vt == VT_I4 || rotation.Get().vt == VT_UI4))
    job_.landscapeRotation = rotation.Get().lVal;
  return hr;
}

HRESULT LayoutFilter::TakeTicket(int scope) {
  IXMLDOMDocument2* ticket = nullptr;
  const HRESULT hr = ticketManager_.GetTicket(scope, &ticket);
  // The earlier ticket is dropped even when GetTicket fails, so a failure leaves the job with no
  // current ticket.
  job_.DropCurrentTicket();
  if (SUCCEEDED(hr)) job_.currentTicket = ComPtr<IXMLDOMDocument2>(ticket);
  return hr;
}

HRESULT LayoutFilter::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  // A sheet still open from an earlier sequence is sent, not dropped.
  HRESULT hr = OnEndOfStream();
  if (FAILED(hr)) return hr;
  // The reset must follow the flush, because SheetWriter::Flush works from the open sheet and the
  // job state.
  job_.Reset();
  if (!sequence) return E_POINTER;
  job_.sequence = ComPtr<IFixedDocumentSequence>(sequence);

  hr = ticketManager_.UpdateJobTicket(sequence);
  if (SUCCEEDED(hr)) hr = TakeTicket(kJobScope);
  if (SUCCEEDED(hr)) hr = SettingsReconciler(job_, kJobScope, writer_.Get()).Reconcile();
  if (FAILED(hr)) return hr;

  SequenceVisitor visitor;
  // Only the active components are visited, and the visit's result is not checked.
  job_.VisitActive(visitor);
  hr = writer_->SendFixedDocumentSequence(sequence);
  job_.sequence.Reset();
  job_.DropCurrentTicket();
  return hr;
}

HRESULT LayoutFilter::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  job_.document = ComPtr<IFixedDocument>(document);
  job_.DropCurrentTicket();
  HRESULT hr = ticketManager_.UpdateDocumentTicket(document);
  if (FAILED(hr)) return hr;
  // With both N-up and binding in force the job ticket has settled them.
  if (!job_.nup.IsActive() || !job_.binding.IsActive()) {
    hr = TakeTicket(kDocumentScope);
    if (FAILED(hr)) return hr;
  }
  hr = SettingsReconciler(job_, kDocumentScope, writer_.Get()).Reconcile();
  // What the reconcile changed in the document ticket holds for its pages from here on.
  if (job_.currentTicket) ticketManager_.ReturnTicket(kDocumentScope);
  if (FAILED(hr)) return hr;

  DocumentVisitor visitor;
  job_.VisitActive(visitor);
  // A suppressed document is not forwarded, but the job's document and ticket are still cleared.
  if (!visitor.Suppress()) hr = writer_->SendFixedDocument(document);
  job_.document.Reset();
  job_.DropCurrentTicket();
  return hr;
}

HRESULT LayoutFilter::OnFixedPage(IFixedPage* page) {
  // Pages that arrive before streams are connected get E_PENDING.
  if (!writer_) return E_PENDING;
  if (!page) return E_POINTER;
  job_.page = ComPtr<IFixedPage>(page);
  job_.DropCurrentTicket();

  // The page's own copy, as made, once it is needed; the layout changes copies of it.
  HRESULT hr = ticketManager_.UpdatePageTicket(page);
  if (FAILED(hr)) return hr;
  // No page ticket is fetched here; UsePageTicket only marks it pending, so CurrentTicket asks for
  // it when reconciling or planning first needs it.
  job_.UsePageTicket();
  hr = SettingsReconciler(job_, kPageScope, writer_.Get()).Reconcile();
  if (FAILED(hr)) return hr;

  // The lambda reads the current ticket only when the device first needs it, so a page whose area
  // is cached never fetches one.
  DeviceImageableArea device(
      ticketManager_, [this] { return job_.CurrentTicket().Get(); }, job_.imageableAreas);
  hr = PagePlanner(job_, device).Plan();
  if (SUCCEEDED(hr)) hr = SlotPlacer(job_).Place();
  if (FAILED(hr)) return hr;
  return SheetWriter(job_, writer_.Get()).Write();
}

HRESULT LayoutFilter::OnEndOfStream() {
  if (!writer_) return S_OK;
  return SheetWriter(job_, writer_.Get()).Flush();
}

}  // namespace kx
