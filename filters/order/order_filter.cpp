#include "order_filter.h"

#include <climits>

#include "booklet_mode.h"
#include "booklet_order.h"
#include "feature_record_support.h"
#include "kx/hresult_error.h"
#include "pad_page.h"

namespace kx {
namespace {

constexpr int kManualDuplex = 2;
constexpr std::size_t kPagesPerSheet = 4;

// The record the binding reader starts from: an ordinary left-bound job, sets of ten sheets.
BindingSettings InitialBinding() {
  BindingSettings binding;
  binding.feature = -1;
  binding.binding = kBindLeft;
  binding.dependOnDuplex = 1;
  binding.optionControl = 1;
  binding.bookletMethod = 0;
  binding.divideSheets = 10;
  return binding;
}

}  // namespace

HRESULT OrderFilter::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  if (!writer_) return E_PENDING;
  // Pages still held belong to the sequence before: they go before this one.
  HRESULT hr = FlushBooklet();
  if (FAILED(hr)) return hr;
  forwardDocuments_ = 1;

  hr = ticketManager_.UpdateJobTicket(sequence);
  IXMLDOMDocument2* ticket = nullptr;
  if (SUCCEEDED(hr)) hr = ticketManager_.GetTicket(kJobScope, &ticket);
  if (FAILED(hr)) return hr;
  divideConditionWatch_.OnJobTicket();
  hr = ReadOrderSettings(ticket);
  return FAILED(hr) ? hr : writer_->SendFixedDocumentSequence(sequence);
}

HRESULT OrderFilter::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  if (!writer_) return E_PENDING;
  HRESULT hr = ticketManager_.UpdateDocumentTicket(document);
  IXMLDOMDocument2* ticket = nullptr;
  if (SUCCEEDED(hr)) hr = ticketManager_.GetTicket(kDocumentScope, &ticket);
  if (FAILED(hr)) return hr;
  // A job booklet spans every document; otherwise each document is a booklet of its own.
  if (orderMode_ != kJobBooklet) {
    hr = FlushBooklet();
    if (SUCCEEDED(hr)) hr = ReadOrderSettings(ticket);
    if (FAILED(hr)) return hr;
  }
  if (!forwardDocuments_) return S_OK;
  hr = writer_->SendFixedDocument(document);
  // All pages of a job booklet go into its first document.
  if (orderMode_ == kJobBooklet) forwardDocuments_ = 0;
  return hr;
}

HRESULT OrderFilter::OnFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  if (!writer_) return E_PENDING;
  if (orderMode_ == kPassThrough) return writer_->SendFixedPage(page);

  IXMLDOMDocument2* ticket = nullptr;
  // Only read: pages of one ticket origin share the manager's ticket.
  HRESULT hr = ticketManager_.UpdatePageTicket(page, &ticket, TicketUse::kRead);
  if (FAILED(hr)) return hr;
  hr = divideConditionWatch_.OnPageTicket(ticket, ticketManager_.PageTicketSource());
  if (FAILED(hr)) return hr;

  const std::size_t setPages = PagesPerSet();
  if (divideConditionWatch_.Changed()) {
    // The pages so far form a booklet of their own; this page starts the next one.
    hr = FlushBooklet();
  } else if (setPages != 0 && !pendingPages_.empty() && pendingPages_.size() % setPages == 0) {
    hr = FlushBooklet();  // a set is complete
  }
  if (FAILED(hr)) return hr;
  return HResultBoundary([&] {
    pendingPages_.emplace_back(page);
    return hr;
  });
}

HRESULT OrderFilter::OnEndOfStream() { return FlushBooklet(); }

HRESULT OrderFilter::ReadOrderSettings(IXMLDOMDocument2* ticket) {
  if (!ticket) return E_POINTER;
  return HResultBoundary([&] {
    const PrintTicketDocument document(TicketRoot::PrintTicket, privateNamespace_.Get(), ticket);
    BindingSettings binding = InitialBinding();
    DuplexSettings duplex;
    const HRESULT bindingRead = ReadBinding(document, &binding);
    if (IsReadFailure(bindingRead)) return bindingRead;
    const HRESULT duplexRead = ReadDuplex(document, &duplex);
    if (IsReadFailure(duplexRead)) return duplexRead;

    BookletMode mode;
    const HRESULT hr = DecideBookletMode(binding, duplex, &mode);
    if (FAILED(hr)) return hr;
    orderMode_ = mode.orderMode;
    bindingOption_ = mode.bindingOption;
    bookletMethod_ = binding.bookletMethod;
    sheetsPerSet_ = static_cast<int>(binding.divideSheets);
    duplexMode_ = mode.duplexMode;
    return IsAbsent(bindingRead) || IsAbsent(duplexRead) ? S_FALSE : S_OK;
  });
}

std::size_t OrderFilter::PagesPerSet() const {
  if (bookletMethod_ != 1) return 0;
  // No positive count of sheets, or more pages than a count can hold: one set of all pages.
  if (sheetsPerSet_ <= 0 || sheetsPerSet_ > INT_MAX / static_cast<int>(kPagesPerSheet)) return 0;
  return static_cast<std::size_t>(sheetsPerSet_) * kPagesPerSheet;
}

HRESULT OrderFilter::FlushBooklet() {
  if (!writer_) return E_PENDING;
  if (pendingPages_.empty() || orderMode_ == kPassThrough) return S_OK;
  const bool singlePage = pendingPages_.size() == 1;

  HRESULT padFailure = S_OK;
  if (pendingPages_.size() % kPagesPerSheet != 0) {
    const HRESULT hr = AddPadPages(&padFailure);
    if (FAILED(hr)) return hr;
  }
  // A side would lack a page: the job fails here, rather than send a page that is not there.
  if (pendingPages_.size() % 2 != 0) return FAILED(padFailure) ? padFailure : E_FAIL;

  return HResultBoundary([&] {
    const std::vector<std::size_t> order = BookletSendOrder(pendingPages_.size(), bindingOption_);
    // Manual duplex of one sheet: only its front is printed, not the blank back.
    const std::size_t count = singlePage && duplexMode_ == kManualDuplex ? 2 : order.size();
    HRESULT hr = S_OK;
    for (std::size_t i = 0; i < count && SUCCEEDED(hr); ++i)
      hr = writer_->SendFixedPage(pendingPages_[order[i]].Get());
    pendingPages_.clear();
    return hr;
  });
}

HRESULT OrderFilter::AddPadPages(HRESULT* failure) {
  const ComPtr<IFixedPage> model = pendingPages_.front();
  IXMLDOMDocument2* ticket = nullptr;
  std::string ticketXml;
  HRESULT hr = ticketManager_.UpdatePageTicket(model.Get(), &ticket, TicketUse::kRead);
  if (SUCCEEDED(hr)) hr = ticketManager_.TicketXml(ticket, &ticketXml);
  if (FAILED(hr)) {
    // Without the model's ticket no pad page can be made; the flush goes on with what it has.
    *failure = hr;
    return S_OK;
  }

  const std::size_t missing = kPagesPerSheet - pendingPages_.size() % kPagesPerSheet;
  for (std::size_t i = 0; i < missing; ++i) {
    ComPtr<IFixedPage> pad;
    ComPtr<IPartPrintTicket> padTicket;
    hr = CreatePadPage(writer_.Get(), model.Get(), padPageNames_, &pad);
    if (SUCCEEDED(hr))
      hr = ticketManager_.WriteTicketPart(writer_.Get(), ticketXml, u"OD", &padTicket);
    if (SUCCEEDED(hr)) hr = pad->SetPrintTicket(padTicket.Get());
    if (SUCCEEDED(hr))
      hr = HResultBoundary([&] {
        pendingPages_.push_back(std::move(pad));
        return S_OK;
      });
    // A pad page that cannot be made is left out; the next one is tried.
    if (FAILED(hr) && SUCCEEDED(*failure)) *failure = hr;
  }
  return hr;
}

}  // namespace kx
