/*
 * Builds the ticket that a sent page or sheet carries. EditsFor picks from the job the edits the
 * output kind needs: media and mirror, and the input trays. ApplyEdits writes them into a clone of
 * the base, and the clone then replaces the base; for a page the clone is also serialized and
 * attached as an "LO" part. For a page ticket that is still as its source made it,
 * WritePageOutputTicket reuses the ticket kept for the same source and edits, skipping both the
 * clone and the rewrite.
 */
#include "output_ticket.h"

#include "input_bin_settings.h"
#include "job_info_settings.h"
#include "kx/hresult_error.h"
#include "nup_settings.h"

namespace kx {
namespace {

OutputTicketEdits EditsFor(const LayoutJob& job, OutputKind kind,
                           const SheetMedia* sheet = nullptr) {
  OutputTicketEdits edits;
  if (kind != OutputKind::kPageAlone) {
    // An explicit sheet wins, a blank side takes the previous sheet's media, and every other
    // non-alone kind takes the current sheet's; a page forwarded alone gets no media edits.
    const SheetMedia& media = sheet                            ? *sheet
                              : kind == OutputKind::kBlankSide ? job.previousSheetMedia
                                                               : job.sheetMedia;
    edits.media = true;
    edits.size = media.size;
    edits.mirror = media.mirror;
  }
  if (kind == OutputKind::kNewSheet) {
    edits.tray = true;
    // With leadingPages at 2 or 1 a new sheet takes the first tray; at 0 it takes the page's tray.
    edits.bin = job.leadingPages >= 1 ? job.firstBin : job.pageBin;
  } else if (kind == OutputKind::kPageAlone && job.leadingPages > 0) {
    edits.tray = true;
    edits.bin = job.firstBin;
  }
  // The second tray is written only together with a page tray.
  if (edits.tray) edits.secondBin = job.secondBin;
  return edits;
}

// The tray of the page, a second tray that the device is not to use, and no tray separation
// left for the filters after this one.
HRESULT WriteTray(const PrintTicketDocument& ticket, int pageBin, int secondBin) {
  InputBinSettings bins;
  HRESULT hr = bins.SetSlot(0, pageBin);
  if (SUCCEEDED(hr)) hr = bins.SetSlot(1, secondBin);
  if (FAILED(hr)) return hr;
  bins.secondBinInvalid = 1;
  hr = WriteInputBin(ticket, &bins);
  if (FAILED(hr)) return hr;
  JobInfoSettings info;
  hr = ReadJobInfo(ticket, &info);
  if (FAILED(hr)) return hr;
  info.separateTrayMode = 0;
  return WriteJobInfo(ticket, info);
}

// Changes base as edits say; one page per sheet too when the ticket goes onto a page.
HRESULT ApplyEdits(IXMLDOMDocument2* base, const OutputTicketEdits& edits, bool forPage) {
  const PrintTicketDocument ticket(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, base);
  HRESULT hr = S_OK;
  if (edits.media) {
    hr = WriteMediaSize(ticket, edits.size);
    if (SUCCEEDED(hr)) hr = WriteMirror(ticket, edits.mirror);
    if (FAILED(hr)) return hr;
  }
  if (edits.tray) {
    hr = WriteTray(ticket, edits.bin, edits.secondBin);
    if (FAILED(hr)) return hr;
  }
  if (!forPage) return S_OK;
  // feature starts at -1, so a ticket without an N-up element is left unchanged.
  NUpSettings nup{-1, 1, 0, 1};
  if (SUCCEEDED(ReadNUp(ticket, &nup)) && nup.feature != -1) {
    nup.pagesPerSheet = 1;
    WriteNUp(ticket, nup);  // the sheet is right without it
  }
  return S_OK;
}

HRESULT AttachTicket(IXpsDocumentConsumer* writer, IFixedPage* page, std::string_view xml,
                     const LayoutJob& job) {
  ComPtr<IPartPrintTicket> part;
  const HRESULT hr = job.ticketManager.WriteTicketPart(writer, xml, u"LO", &part);
  return FAILED(hr) ? hr : page->SetPrintTicket(part.Get());
}

// Changes a copy of base, which the holder keeps from then on, and attaches its XML to the page.
HRESULT WriteChanged(IXpsDocumentConsumer* writer, IFixedPage* page, ComPtr<IXMLDOMDocument2>& base,
                     const LayoutJob& job, const OutputTicketEdits& edits, std::string* xml) {
  ComPtr<IXMLDOMDocument2> changed;
  HRESULT hr = job.ticketManager.CloneTicket(base.Get(), &changed);
  // A null page means the ticket is not going onto a page, so the one-page-per-sheet edit is
  // skipped.
  if (SUCCEEDED(hr)) hr = ApplyEdits(changed.Get(), edits, page != nullptr);
  if (FAILED(hr)) return hr;
  // The base is replaced only after every edit succeeded; on failure the holder keeps its old
  // ticket.
  base = changed;
  // Without a page only the holder's base changes; no XML is made.
  if (!page) return S_OK;
  hr = job.ticketManager.TicketXml(changed.Get(), xml);
  return FAILED(hr) ? hr : AttachTicket(writer, page, *xml, job);
}

HRESULT WriteEdited(IXpsDocumentConsumer* writer, IFixedPage* page, ComPtr<IXMLDOMDocument2>& base,
                    const LayoutJob& job, const OutputTicketEdits& edits) {
  // With no base or no edits nothing changes and S_OK is returned.
  if (!base || !edits.Any()) return S_OK;
  return HResultBoundary([&] {
    std::string xml;
    return WriteChanged(writer, page, base, job, edits, &xml);
  });
}

}  // namespace

HRESULT WriteOutputTicket(IXpsDocumentConsumer* writer, IFixedPage* page,
                          ComPtr<IXMLDOMDocument2>& base, const LayoutJob& job, OutputKind kind) {
  return WriteEdited(writer, page, base, job, EditsFor(job, kind));
}

HRESULT WritePageOutputTicket(IXpsDocumentConsumer* writer, IFixedPage* page, LayoutJob& job,
                              OutputKind kind, const SheetMedia* sheet) {
  const OutputTicketEdits edits = EditsFor(job, kind, sheet);
  // HasCurrentTicket is true for a pending ticket too, so the page ticket is fetched only after
  // this check.
  if (!job.HasCurrentTicket() || !edits.Any()) return S_OK;
  const bool asMade = job.currentTicketAsMade;
  // Cleared before any path runs, so afterwards the current ticket never counts as the unchanged
  // page ticket.
  job.currentTicketAsMade = false;  // it is replaced below
  // Without a page, or with a ticket already changed, there is no reuse and nothing is kept.
  if (!page || !asMade) return WriteEdited(writer, page, job.CurrentTicket(), job, edits);
  return HResultBoundary([&] {
    const std::uint64_t source = job.ticketManager.PageTicketSource();
    if (const OutputTicket* known = job.outputTickets.Find(source, edits)) {
      // DropCurrentTicket clears the pending flag, so the page ticket is never fetched; the kept
      // ticket becomes current and is shared.
      job.DropCurrentTicket();
      job.currentTicket = known->ticket;
      return AttachTicket(writer, page, known->xml, job);
    }
    // The pending page ticket could not be fetched.
    if (!job.CurrentTicket()) return E_FAIL;
    OutputTicket made;
    const HRESULT hr = WriteChanged(writer, page, job.CurrentTicket(), job, edits, &made.xml);
    if (FAILED(hr)) return hr;
    // WriteChanged has replaced currentTicket with the edited clone, which is kept with its XML
    // for later pages of this source and edits.
    made.ticket = job.currentTicket;
    job.outputTickets.Keep(source, edits, std::move(made));
    return S_OK;
  });
}

}  // namespace kx
