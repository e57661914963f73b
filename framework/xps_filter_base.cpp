/*
 * Runs one filter operation: enter COM, connect the reader and writer, load the user's ticket,
 * then pull parts until the stream ends. Each part goes to the hook for the first interface it
 * answers to, or straight to the writer when hooks are off. The default hooks update the job and
 * document tickets before sending the part on. A failure asks the pipeline manager to shut down,
 * unless finished_ is set.
 */
#include "xps_filter_base.h"

#include "connect_streams.h"
#include "kx/hresult_error.h"
#include "objbase.h"

namespace kx {
namespace {

// Runs a hook so that nothing it throws escapes the part loop.
template <class Hook>
HRESULT CallHook(Hook&& hook) {
  return HResultBoundary(std::forward<Hook>(hook));
}

}  // namespace

// Hooks run only when the GDI+ startup held in gdiplus_ succeeded; otherwise every part is passed
// through unchanged.
XpsFilterBase::XpsFilterBase() : handlersEnabled_(gdiplus_.Status() == Gdiplus::Ok ? 1 : 0) {}

XpsFilterBase::~XpsFilterBase() {
  writer_.Reset();
  reader_.Reset();
}

HRESULT XpsFilterBase::StartOperation() {
  pageInDocument_ = 0;
  documentCount_ = 0;
  pageCount_ = 0;

  // S_FALSE also counts as entered and is balanced below. A failure, such as another apartment
  // mode, skips the whole operation and becomes its result.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool comEntered = SUCCEEDED(hr);
  if (comEntered) hr = CallHook([&] { return ConnectStreams(); });
  if (SUCCEEDED(hr)) hr = CallHook([&] { return LoadUserTicket(); });

  if (SUCCEEDED(hr)) {
    for (;;) {
      ComPtr<IUnknown> part;
      hr = reader_->GetXpsPart(part.ReleaseAndGetAddressOf());
      if (FAILED(hr)) break;
      if (!part || finished_) break;  // end of stream or shut down: a fetched part is dropped
      hr = DispatchPart(part.Get());
      if (FAILED(hr)) break;
    }
    if (SUCCEEDED(hr)) hr = CallHook([&] { return OnEndOfStream(); });
    // After a failure the sender stays open: closing it would let the next filter or the
    // writer report an incomplete output before this filter's cause is known.
    if (SUCCEEDED(hr)) writer_->CloseSender();
  }

  if (FAILED(hr)) {
    // With finished_ set, the failure is swallowed and S_OK returned.
    if (finished_) {
      hr = S_OK;
    } else if (managerControl_) {
      managerControl_->RequestShutdown(hr, nullptr);
    }
  }
  if (comEntered) CoUninitialize();
  // Runs on every path, after COM has been left.
  ReportFinished();
  return hr;
}

// Interfaces are tried in a fixed order: XPS document, sequence, fixed document, page; anything
// else is sent as unknown. Only a fixed document resets pageInDocument_. Example: documents of 3
// and 2 pages end with pageInDocument_ 2, pageCount_ 5 and documentCount_ 2, whether hooks are on
// or not.
HRESULT XpsFilterBase::DispatchPart(IUnknown* part) {
  if (ComPtr<IXpsDocument> document;
      SUCCEEDED(part->QueryInterface(IID_IXpsDocument, document.ReleaseAndGetVoidAddressOf()))) {
    return handlersEnabled_ ? CallHook([&] { return OnXpsDocument(document.Get()); })
                            : writer_->SendXpsDocument(document.Get());
  }
  if (ComPtr<IFixedDocumentSequence> sequence; SUCCEEDED(part->QueryInterface(
          IID_IFixedDocumentSequence, sequence.ReleaseAndGetVoidAddressOf()))) {
    return handlersEnabled_ ? CallHook([&] { return OnFixedDocumentSequence(sequence.Get()); })
                            : writer_->SendFixedDocumentSequence(sequence.Get());
  }
  if (ComPtr<IFixedDocument> document;
      SUCCEEDED(part->QueryInterface(IID_IFixedDocument, document.ReleaseAndGetVoidAddressOf()))) {
    pageInDocument_ = 0;
    ++documentCount_;
    return handlersEnabled_ ? CallHook([&] { return OnFixedDocument(document.Get()); })
                            : writer_->SendFixedDocument(document.Get());
  }
  if (ComPtr<IFixedPage> page;
      SUCCEEDED(part->QueryInterface(IID_IFixedPage, page.ReleaseAndGetVoidAddressOf()))) {
    // Counted before the hook, so OnFixedPage sees the page's own 1-based number.
    ++pageInDocument_;
    ++pageCount_;
    return handlersEnabled_ ? CallHook([&] { return OnFixedPage(page.Get()); })
                            : writer_->SendFixedPage(page.Get());
  }
  return writer_->SendXpsUnknown(part);
}

HRESULT XpsFilterBase::ConnectStreams() {
  return kx::ConnectStreams(communicator_.Get(), managerControl_.Get(), &reader_, &writer_);
}

HRESULT XpsFilterBase::OnXpsDocument(IXpsDocument* document) {
  if (!document) return E_POINTER;
  return writer_->SendXpsDocument(document);
}

HRESULT XpsFilterBase::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  const HRESULT hr = ticketManager_.UpdateJobTicket(sequence);
  return FAILED(hr) ? hr : writer_->SendFixedDocumentSequence(sequence);
}

HRESULT XpsFilterBase::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  const HRESULT hr = ticketManager_.UpdateDocumentTicket(document);
  return FAILED(hr) ? hr : writer_->SendFixedDocument(document);
}

HRESULT XpsFilterBase::OnFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  // The page ticket is not updated here; pages go on unchanged.
  return writer_->SendFixedPage(page);
}

HRESULT XpsFilterBase::OnEndOfStream() { return S_OK; }

}  // namespace kx
