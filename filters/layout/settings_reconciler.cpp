/*
 * Reconciles a job, document or page ticket with the job state in two visitor passes. The first
 * pass, with writingBack_ false, copies the components' records into the reconciler. The settings
 * are then read from the ticket and adjusted, and a second pass over all components writes them
 * back. Job and document scopes settle binding, duplex and N-up and may write the changed ticket
 * as a new part. The page scope reads media, imageable area, trays, division and poster, through a
 * memo keyed by ticket source.
 */
#include "settings_reconciler.h"

#include "device_imageable_area.h"
#include "input_bin_settings.h"
#include "job_info_settings.h"
#include "kx/hresult_error.h"

namespace kx {
namespace {

// A reader that found nothing has left the record as it was.
bool ReadOrAbsent(HRESULT hr) { return SUCCEEDED(hr) || hr == kElementNotFound; }

}  // namespace

HRESULT SettingsReconciler::Reconcile() {
  // With no ticket, either held or pending, no component is touched.
  if (!job_.HasCurrentTicket()) return S_OK;
  return HResultBoundary([&] {
    writingBack_ = false;
    const HRESULT hr = scope_ == kPageScope ? ReconcilePage() : ReconcileJobOrDocument();
    if (FAILED(hr)) return hr;
    writingBack_ = true;
    // VisitAll rather than VisitActive lets the write-back reach inactive components, so a page's
    // poster record can make the poster active.
    return job_.VisitAll(*this);
  });
}

HRESULT SettingsReconciler::ReconcileJobOrDocument() {
  const PrintTicketDocument ticket(TicketRoot::PrintTicket, kPrivateKeywordsNamespace,
                                   job_.CurrentTicket().Get());
  // Only the job scope reads the job-wide settings.
  HRESULT hr = scope_ == kJobScope ? ReadJobSettings(ticket) : S_OK;
  if (!ReadOrAbsent(hr)) return hr;
  job_.divisionStarted = false;
  hr = job_.VisitActive(*this);
  return FAILED(hr) ? hr : ReconcileJobRecords(ticket);
}

HRESULT SettingsReconciler::ReconcilePage() {
  HRESULT hr = job_.VisitActive(*this);
  if (FAILED(hr)) return hr;
  PageTicketSettings settings;
  hr = ReadPageTicket(&settings);
  if (FAILED(hr)) return hr;

  job_.pageMedia = settings.media;
  // The first page of the job fixes firstBin; later pages take secondBin unless it is
  // kSameTrayBin, in which case they take their own tray.
  if (!job_.firstBinLatched) {
    job_.pageBin = job_.firstBin = settings.firstBin;
    job_.firstBinLatched = true;
  } else {
    job_.pageBin = job_.secondBin == kSameTrayBin ? settings.firstBin : job_.secondBin;
  }
  job_.divisionStarted = job_.division.StartsDivision(settings.divideCondition);
  // A new division ends any first-tray pages still counted.
  if (job_.divisionStarted) job_.leadingPages = 0;

  // This runs once per job: two leading pages when the job is two-sided and firstPaper is set,
  // otherwise one.
  if (!job_.traySetupDone && job_.separateTray) {
    const bool twoSidedFirstPaper =
        duplex_.source != -1 && duplex_.duplex != kOneSided && job_.firstPaper;
    job_.leadingPages = twoSidedFirstPaper ? 2 : 1;
    job_.traySetupDone = true;
  }
  poster_ = settings.poster;
  // A poster page cancels the first-tray pages.
  if (job_.leadingPages > 0 && poster_.sheetsPerPage > 0) job_.leadingPages = 0;
  return S_OK;
}

HRESULT SettingsReconciler::ReadPageTicket(PageTicketSettings* settings) {
  const std::uint64_t source = job_.ticketManager.PageTicketSource();
  // What the ticket does not say stays as the previous page had it.
  PageTicketSettings before;
  before.media = job_.pageMedia;
  before.poster = poster_;
  if (const PageTicketSettings* known = job_.pageSettings.Find(source, before)) {
    *settings = *known;
    return S_OK;
  }
  *settings = before;
  const PrintTicketDocument ticket(TicketRoot::PrintTicket, kPrivateKeywordsNamespace,
                                   job_.CurrentTicket().Get());
  SheetMedia& page = settings->media;
  HRESULT hr = ReadMediaSize(ticket, &page.size);
  if (!ReadOrAbsent(hr)) return hr;
  // Every cell, scale and transform is computed from the sheet: one of no size has none.
  if (page.size.width <= 0 || page.size.height <= 0) return E_INVALIDARG;
  // A device that cannot say what it prints of this media: the whole sheet.
  DeviceImageableArea device(job_.ticketManager, job_.CurrentTicket().Get(), job_.imageableAreas);
  if (FAILED(device.ReadCurrent(page.size, &page.area))) page.area = WholeSheet(page.size);
  hr = ReadMirror(ticket, &page.mirror);
  if (!ReadOrAbsent(hr)) return hr;

  InputBinSettings bins;
  hr = ReadInputBin(ticket, &bins);
  if (!ReadOrAbsent(hr)) return hr;
  // An absent input-bin element leaves bins as constructed, and its first slot is still taken.
  settings->firstBin = static_cast<int>(bins.binIndex[0]);
  JobInfoSettings info;
  // A failed read leaves divideCondition empty, so such a page reads as having none.
  if (SUCCEEDED(ReadJobInfo(ticket, &info)))
    settings->divideCondition = std::move(info.divideCondition);
  hr = ReadPoster(ticket, &settings->poster);
  if (!ReadOrAbsent(hr)) return hr;
  // Only a fully read result is kept, under the key built before the read.
  job_.pageSettings.Keep(source, std::move(before), *settings);
  return S_OK;
}

HRESULT SettingsReconciler::ReadJobSettings(const PrintTicketDocument& ticket) {
  // Only a landscape rotation of 90 inverts the N-up rotation.
  job_.nup.rotationInverted = job_.landscapeRotation == 90;
  JobInfoSettings info;
  HRESULT hr = ReadJobInfo(ticket, &info);
  if (!ReadOrAbsent(hr)) return hr;
  job_.separateTray = info.separateTrayMode == 1;
  DuplexSettings duplex;
  hr = ReadDuplex(ticket, &duplex);
  if (!ReadOrAbsent(hr)) return hr;
  job_.firstPaper = duplex.firstPaper != 0;
  InputBinSettings bins;
  hr = ReadInputBin(ticket, &bins);
  if (!ReadOrAbsent(hr)) return hr;
  job_.secondBin = static_cast<int>(bins.binIndex[1]);
  return S_OK;
}

HRESULT SettingsReconciler::ReconcileJobRecords(const PrintTicketDocument& ticket) {
  HRESULT hr = S_OK;
  // Each record is read again only when its field is not 0; an absent element keeps what the first
  // pass copied.
  if (binding_.feature != 0 && !ReadOrAbsent(hr = ReadBinding(ticket, &binding_))) return hr;
  if (duplex_.source != 0 && !ReadOrAbsent(hr = ReadDuplex(ticket, &duplex_))) return hr;
  if (nup_.feature != 0 && !ReadOrAbsent(hr = ReadNUp(ticket, &nup_))) return hr;

  const bool booklet = binding_.binding == kBooklet || binding_.binding == kBookletReverseFlip;
  bool duplexChanged = false;
  bool bindingChanged = false;
  // A booklet with no duplex source and binding feature 0 is switched to short-edge automatic
  // duplex.
  if (duplex_.source == -1 && binding_.feature == 0 && booklet) {
    // A booklet is printed on both sides, folded along the short edge.
    duplex_.source = 0;
    duplex_.duplex = kShortEdgeAutomatic;
    duplex_.mode = 1;
    duplexChanged = true;
  } else if (duplex_.source == 0 && booklet &&
             (duplex_.duplex == kOneSided || duplex_.duplex == kLongEdgeAutomatic ||
              duplex_.duplex == kLongEdgeManual)) {
    binding_.binding = kBindLeft;
    binding_.gutterControl = 0;
    bindingChanged = true;
  }

  // With fewer than 2 pages per sheet, a two-sided job gets 1 and a one-sided job gets 0; larger
  // counts are rounded by GridPagesPerSheet.
  if (nup_.pagesPerSheet < 2) {
    // Two-sided jobs are composed too, one page per sheet.
    nup_.pagesPerSheet = duplex_.source != -1 && duplex_.duplex != kOneSided ? 1 : 0;
  } else {
    nup_.pagesPerSheet = NUpLayout::GridPagesPerSheet(nup_.pagesPerSheet);
  }

  bool written = false;
  if (duplexChanged) {
    hr = WriteDuplex(ticket, duplex_);
    if (FAILED(hr)) return hr;
    written = true;
  }
  if (bindingChanged) {
    hr = WriteBinding(ticket, binding_);
    if (FAILED(hr)) return hr;
    written = true;
  }
  if (nup_.pagesPerSheet > 1 && scope_ == kJobScope && nup_.feature == 0) {
    // The filters after this one and the device see one page per sheet.
    hr = WriteNUp(ticket, NUpSettings{0, 1, 0, 1});
    if (FAILED(hr)) return hr;
    written = true;
  }
  // The ticket part is written only when something in the ticket changed.
  return written ? WriteTicketPart() : S_OK;
}

HRESULT SettingsReconciler::WriteTicketPart() {
  ComPtr<IPartPrintTicket> part;
  HRESULT hr =
      job_.ticketManager.WriteTicketPart(writer_, job_.CurrentTicket().Get(), u"LO", &part);
  if (FAILED(hr)) return hr;
  // A part made at page scope, or with no sequence or document held, is not attached.
  if (scope_ == kJobScope && job_.sequence) return job_.sequence->SetPrintTicket(part.Get());
  if (scope_ == kDocumentScope && job_.document) return job_.document->SetPrintTicket(part.Get());
  return S_OK;
}

HRESULT SettingsReconciler::VisitBinding(BindingLayout& binding) {
  if (!writingBack_) {
    binding_ = binding.binding;
    duplex_ = binding.duplex;
  } else if (JobOrDocument()) {
    binding.binding = binding_;
    binding.duplex = duplex_;
  }
  return S_OK;
}

HRESULT SettingsReconciler::VisitNUp(NUpLayout& nup) {
  // At page scope the N-up record is left alone on both passes.
  if (!JobOrDocument()) return S_OK;
  if (!writingBack_) {
    nup_ = nup.record;
    return S_OK;
  }
  nup.record = nup_;
  const bool booklet = binding_.feature == 0 &&
                       (binding_.binding == kBooklet || binding_.binding == kBookletReverseFlip);
  // bookletActive is 0 for a booklet and -1 otherwise.
  nup.bookletActive = booklet ? 0 : -1;
  if (booklet) nup.bookletDirection = 0;
  return S_OK;
}

HRESULT SettingsReconciler::VisitPoster(PosterLayout& poster) {
  // The poster is reconciled only at page scope; SetRecord lays out the grid again and marks the
  // tile dirty.
  if (JobOrDocument()) return S_OK;
  if (!writingBack_) {
    poster_ = poster.record;
  } else {
    poster.SetRecord(poster_);
  }
  return S_OK;
}

}  // namespace kx
