/*
 * Keeps the job's current ticket, fetching the page ticket lazily from the manager. Reset clears
 * the per-job state at each new sequence. The visitors run over the binding, N-up and poster
 * components in that order, either over all of them or over those that were active when the visit
 * began.
 */
#include "layout_job.h"

namespace kx {

ComPtr<IXMLDOMDocument2>& LayoutJob::CurrentTicket() {
  // The fetch happens at most once per UsePageTicket; a failed fetch leaves currentTicket empty
  // and is not tried again.
  if (currentTicketPending) {
    currentTicketPending = false;
    IXMLDOMDocument2* ticket = nullptr;
    if (SUCCEEDED(ticketManager.GetTicket(kPageScope, &ticket)))
      currentTicket = ComPtr<IXMLDOMDocument2>(ticket);
  }
  return currentTicket;
}

void LayoutJob::UsePageTicket() {
  currentTicket.Reset();
  currentTicketPending = true;
  currentTicketAsMade = true;
}

void LayoutJob::DropCurrentTicket() {
  currentTicket.Reset();
  currentTicketPending = false;
  currentTicketAsMade = false;
}

// division, firstBin, secondBin, pageBin, landscapeRotation and partNames are not reset here and
// carry over into the next sequence.
void LayoutJob::Reset() {
  DropCurrentTicket();
  sheetTicket.Reset();
  sequence.Reset();
  document.Reset();
  page.Reset();
  openSheet = OpenSheet{};
  slots.clear();
  imageableAreas.clear();
  pageSettings.Clear();
  outputTickets.Clear();
  pageMedia = SheetMedia{};
  sheetMedia = SheetMedia{};
  previousSheetMedia = SheetMedia{};
  leadingPages = 0;
  traySetupDone = false;
  firstPaper = false;
  separateTray = false;
  firstBinLatched = false;
  divisionStarted = false;
  binding.Reset();
  nup.Reset();
  poster.Reset();
}

template <class Pick>
HRESULT LayoutJob::Visit(LayoutVisitor& visitor, Pick pick) {
  LayoutComponent* const components[] = {&binding, &nup, &poster};
  for (LayoutComponent* component : components) {
    if (!pick(*component)) continue;
    const HRESULT hr = component->Accept(visitor);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT LayoutJob::VisitActive(LayoutVisitor& visitor) {
  // The active components are collected first: a visit may change what is active.
  bool active[3] = {binding.IsActive(), nup.IsActive(), poster.IsActive()};
  int index = 0;
  // pick is called once for each component, in the order of the components array, so active[0],
  // active[1] and active[2] answer for binding, N-up and poster.
  return Visit(visitor, [&](const LayoutComponent&) { return active[index++]; });
}

HRESULT LayoutJob::VisitAll(LayoutVisitor& visitor) {
  return Visit(visitor, [](const LayoutComponent&) { return true; });
}

}  // namespace kx
