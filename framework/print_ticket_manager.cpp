/*
 * Keeps the print tickets at four levels as DOMs: the user's base ticket, then job, document and
 * page. Each level is derived from the one above it. A level without its own ticket is a clone of
 * the level above, and a level with one has it merged onto the level above through the provider
 * that SetUserTicket opens. SetUserTicket must come first: without a base ticket or a provider,
 * EnsureTickets, MergeTicket, GetCapabilities and ConvertTicketToDevMode give E_PENDING. Page
 * tickets go through reuse_: when a page's inputs match what was kept, it gets a clone of the kept
 * ticket on first request instead of a new merge. Tickets can also be written out as new parts.
 */
#include "print_ticket_manager.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "cxd_exception.h"
#include "kx/hresult_error.h"
#include "kx/utf16.h"
#include "load_dom_from_stream.h"
#include "objbase.h"
#include "print_ticket_document.h"
#include "read_stream_adapter.h"
#include "sequential_read_adapter.h"
#include "winbase.h"
#include "write_chunked.h"

namespace kx {
namespace {

// Features no scope may inherit from the user's ticket.
constexpr std::u16string_view kStripList[] = {u"JobNUpAllDocumentsContiguously", u"DocumentNUp"};

// Bytes asked for per Read call.
constexpr ULONG kReadChunk = 65536;
// Far beyond any real ticket: a part larger than this is not read into memory.
constexpr std::size_t kMaxTicketBytes = std::size_t{16} << 20;

HRESULT SeekToStart(IStream* stream) {
  LARGE_INTEGER start{};
  return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

// The ticket's XML from its start: a DOM's stream keeps one position, which the last reader
// left at the end.
HRESULT AsStream(IXMLDOMDocument2* ticket, ComPtr<IStream>* stream) {
  const HRESULT hr = ticket->QueryInterface(IID_IStream, stream->ReleaseAndGetVoidAddressOf());
  return FAILED(hr) ? hr : SeekToStart(stream->Get());
}

// The whole of stream, a chunk at a time; E_PRINTTICKET_FORMAT once it passes limit.
HRESULT ReadWhole(ISequentialStream* stream, std::size_t limit, std::string* text) {
  text->clear();
  for (;;) {
    // The limit is tested before each read, so a part of exactly limit bytes is accepted, because
    // the read after it returns nothing; a larger part grows past limit and fails on the next
    // pass.
    if (text->size() > limit) return E_PRINTTICKET_FORMAT;
    const std::size_t size = text->size();
    text->resize(size + kReadChunk);
    ULONG got = 0;
    const HRESULT hr = stream->Read(text->data() + size, kReadChunk, &got);
    // Shrinks the buffer to what was read; on a failed read the unread chunk is dropped.
    text->resize(size + (SUCCEEDED(hr) ? got : 0));
    // Ends on the first read that fails or returns nothing, and passes that read's result on.
    if (FAILED(hr) || got == 0) return hr;
  }
}

HRESULT NewDom(ComPtr<IXMLDOMDocument2>* dom) {
  return CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                          dom->ReleaseAndGetVoidAddressOf());
}

}  // namespace

PrintTicketManager::~PrintTicketManager() { CloseProvider(); }

void PrintTicketManager::CloseProvider() {
  if (provider_) PTCloseProvider(provider_);
  provider_ = nullptr;
}

ComPtr<IXMLDOMDocument2>* PrintTicketManager::TicketOf(int scope) {
  switch (scope) {
    case kPageScope:
      return &pageTicket_;
    case kDocumentScope:
      return &documentTicket_;
    case kJobScope:
      return &jobTicket_;
    default:
      return nullptr;
  }
}

ComPtr<IXMLDOMDocument2>* PrintTicketManager::TicketAbove(int scope) {
  if (scope == kJobScope) return &baseTicket_;
  // Job's ticket sits on the base ticket; page and document sit on the scope numbered one above
  // (page on document, document on job). An unknown scope gives null.
  return TicketOf(scope) ? TicketOf(scope + 1) : nullptr;
}

HRESULT PrintTicketManager::SetUserTicket(IPrintReadStream* stream, const WCHAR* printerName) {
  // Any earlier provider is closed first, so a call that fails leaves none open and later provider
  // calls give E_PENDING.
  CloseProvider();
  if (!stream) return E_POINTER;
  if (!printerName || !*printerName) return E_INVALIDARG;
  return HResultBoundary([&] {
    HRESULT hr = PTOpenProvider(printerName, 1, &provider_);
    if (FAILED(hr)) {
      // Keeps CloseProvider from closing a handle that never opened.
      provider_ = nullptr;
      return hr;
    }
    // Attach adopts the adapter's first reference, so it is released when adapter goes.
    auto adapter = ComPtr<IStream>::Attach(new ReadStreamAdapter(stream));
    // Marks the document ticket as returned and moves the revision on, so no page ticket kept from
    // the old tickets is found again.
    TicketChanged(kDocumentScope);
    // All levels are dropped; EnsureTickets remakes them from the new base when they are next
    // asked for.
    baseTicket_.Reset();
    jobTicket_.Reset();
    documentTicket_.Reset();
    pageTicket_.Reset();
    hr = LoadDomFromStream(adapter.Get(), baseTicket_.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;

    // Stripping that fails leaves the ticket as it is; only opening it must succeed.
    PrintTicketDocument ticket(TicketRoot::PrintTicket, kPrivateKeywordsNamespace,
                               baseTicket_.Get());
    // The result of each DeleteFeature is ignored; hr is still the load's result.
    for (std::u16string_view feature : kStripList) ticket.DeleteFeature(feature);
    return hr;
  });
}

HRESULT PrintTicketManager::UpdateScope(int scope, HRESULT gotTicket, IPartPrintTicket* ticket,
                                        bool* hasTicket) {
  // A part that answers success but hands out no ticket has none.
  if (SUCCEEDED(gotTicket) && !ticket) gotTicket = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  if (SUCCEEDED(gotTicket)) {
    // The part's ticket is merged onto the level above; hasTicket is set even when the merge
    // fails.
    const HRESULT hr = LoadPartTicket(scope, ticket);
    *hasTicket = true;
    return hr;
  }
  // Errors other than not-found are passed on, and the tickets are left untouched.
  if (gotTicket != HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return gotTicket;
  // No ticket of its own: this level and every level below are dropped, then cloned again from the
  // level above.
  ResetTickets(scope);
  *hasTicket = false;
  return EnsureTickets(scope);
}

HRESULT PrintTicketManager::UpdateJobTicket(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  ComPtr<IPartPrintTicket> ticket;
  const HRESULT hr = sequence->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  return UpdateScope(kJobScope, hr, ticket.Get(), &hasJobTicket_);
}

HRESULT PrintTicketManager::UpdateDocumentTicket(IFixedDocument* document) {
  if (!document) return E_POINTER;
  ComPtr<IPartPrintTicket> ticket;
  const HRESULT hr = document->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  return UpdateScope(kDocumentScope, hr, ticket.Get(), &hasDocumentTicket_);
}

HRESULT PrintTicketManager::UpdatePageTicket(IFixedPage* page, IXMLDOMDocument2** ticket,
                                             TicketUse) {
  if (!page || !ticket) return E_POINTER;
  *ticket = nullptr;
  const HRESULT hr = UpdatePageTicket(page);
  // When a kept ticket was matched, GetTicket makes this page's clone here.
  return FAILED(hr) ? hr : GetTicket(kPageScope, ticket);
}

HRESULT PrintTicketManager::UpdatePageTicket(IFixedPage* page) {
  if (!page) return E_POINTER;
  return HResultBoundary([&] {
    ComPtr<IPartPrintTicket> part;
    HRESULT hr = page->GetPrintTicket(part.ReleaseAndGetAddressOf());
    // A part that answers success but hands out no ticket has none.
    if (SUCCEEDED(hr) && !part) hr = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return hr;
    const bool ownTicket = SUCCEEDED(hr);
    std::string ownXml;
    if (ownTicket) {
      // The whole part is read so its bytes can be compared with the kept XML.
      hr = ReadTicketPart(part.Get(), &ownXml);
      if (FAILED(hr)) return hr;
    }
    hasPageTicket_ = ownTicket;
    // On a match, the page's ticket is left empty and marked to be cloned from the kept one when
    // asked for, under the kept ticket's source.
    if (reuse_.Find(ownTicket, ownXml)) {
      pageTicket_.Reset();
      pageCopyPending_ = true;
      pageSource_ = reuse_.KeptSource();
      return S_OK;
    }
    return MakePageTicket(ownTicket, std::move(ownXml));
  });
}

HRESULT PrintTicketManager::MakePageTicket(bool ownTicket, std::string ownXml) {
  HRESULT hr = S_OK;
  if (ownTicket) {
    // MergeTicket sets pageTicket_, gives it a new source and clears pageCopyPending_.
    hr = MergeTicketXml(kPageScope, ownXml);
  } else {
    ResetTickets(kPageScope);
    // ResetTickets cleared pageCopyPending_, so this clones the document ticket.
    hr = EnsureTickets(kPageScope);
    pageSource_ = NewSource();
  }
  if (FAILED(hr)) return hr;
  // Kept for the pages after; this page too gets a copy, once it is asked for.
  reuse_.Keep(ownTicket, std::move(ownXml), std::move(pageTicket_), pageSource_);
  pageCopyPending_ = true;
  return S_OK;
}

void PrintTicketManager::TicketChanged(int scope) {
  // Page tickets are made from the document ticket; a new one is no longer on loan.
  if (scope == kDocumentScope) {
    reuse_.DocumentReturned();
  } else if (scope == kJobScope) {
    reuse_.TicketsAboveChanged();
  }
}

void PrintTicketManager::ReturnTicket(int scope) {
  // Only the document ticket's loan blocks reuse, so returning another scope changes nothing.
  if (scope == kDocumentScope) reuse_.DocumentReturned();
}

HRESULT PrintTicketManager::MergeTicket(int scope, IXMLDOMDocument2* delta) {
  if (!delta) return E_POINTER;
  ComPtr<IXMLDOMDocument2>* above = TicketAbove(scope);
  if (!above) return E_INVALIDARG;
  // The level above must already exist; this method does not make it.
  if (!*above || !provider_) return E_PENDING;
  return HResultBoundary([&] {
    ComPtr<IStream> result, aboveStream, deltaStream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, result.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = AsStream(above->Get(), &aboveStream);
    if (SUCCEEDED(hr)) hr = AsStream(delta, &deltaStream);
    if (FAILED(hr)) return hr;
    // Job scope for every scope: the merged ticket keeps the settings of all three.
    BSTR message = nullptr;
    // Each stream was seeked to its start by AsStream; the provider's message is freed and not
    // reported.
    hr = PTMergeAndValidatePrintTicket(provider_, aboveStream.Get(), deltaStream.Get(), kPTJobScope,
                                       result.Get(), &message);
    SysFreeString(message);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMDocument2> merged;
    hr = LoadDomFromStream(result.Get(), merged.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    *TicketOf(scope) = std::move(merged);
    if (scope == kPageScope) {
      // A merged page ticket is its own new source and owns its DOM, so no copy is pending.
      pageSource_ = NewSource();
      pageCopyPending_ = false;
    }
    TicketChanged(scope);
    return hr;
  });
}

HRESULT PrintTicketManager::LoadPartTicket(int scope, IPartPrintTicket* partTicket) {
  if (!partTicket) return E_POINTER;
  return HResultBoundary([&] {
    std::string xml;
    const HRESULT hr = ReadTicketPart(partTicket, &xml);
    // The part is read fully into memory, up to kMaxTicketBytes, and then merged from that copy.
    return FAILED(hr) ? hr : MergeTicketXml(scope, xml);
  });
}

HRESULT PrintTicketManager::ReadTicketPart(IPartPrintTicket* partTicket, std::string* xml) {
  ComPtr<IPrintReadStream> stream;
  const HRESULT hr = partTicket->GetStream(stream.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  auto adapter = ComPtr<ISequentialStream>::Attach(new SequentialReadAdapter(stream.Get()));
  return ReadWhole(adapter.Get(), kMaxTicketBytes, xml);
}

HRESULT PrintTicketManager::MergeTicketXml(int scope, std::string_view xml) {
  ComPtr<IStream> stream;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf());
  ULONG written = 0;
  if (SUCCEEDED(hr) && !xml.empty())
    hr = stream->Write(xml.data(), static_cast<ULONG>(xml.size()), &written);
  ComPtr<IXMLDOMDocument2> dom;
  if (SUCCEEDED(hr)) hr = LoadDomFromStream(stream.Get(), dom.ReleaseAndGetAddressOf());
  return FAILED(hr) ? hr : MergeTicket(scope, dom.Get());
}

HRESULT PrintTicketManager::EnsureTickets(int scope) {
  if (!baseTicket_) return E_PENDING;
  HRESULT hr = S_OK;
  // Fills the levels down to scope, each only when absent: asking for the page scope with nothing
  // made clones the base ticket into job, job into document, then document or the kept ticket into
  // page.
  if (scope <= kJobScope && !jobTicket_) {
    hr = CloneTicket(baseTicket_.Get(), &jobTicket_);
    // A new job ticket moves the revision on, even when the clone failed.
    TicketChanged(kJobScope);
  }
  if (SUCCEEDED(hr) && scope <= kDocumentScope && !documentTicket_) {
    hr = CloneTicket(jobTicket_.Get(), &documentTicket_);
    TicketChanged(kDocumentScope);
  }
  if (SUCCEEDED(hr) && scope == kPageScope && !pageTicket_) {
    hr = CloneTicket(pageCopyPending_ ? reuse_.Kept() : documentTicket_.Get(), &pageTicket_);
    // The flag stays set after a failed clone, so the next call tries the kept ticket again.
    if (SUCCEEDED(hr)) pageCopyPending_ = false;
  }
  return hr;
}

HRESULT PrintTicketManager::ResetTickets(int scope) {
  // The page ticket is always dropped, because it is derived from every level above.
  pageTicket_.Reset();
  pageCopyPending_ = false;
  // Assumes the scope numbers grow from page through document to job, the order TicketAbove also
  // uses.
  if (scope >= kDocumentScope) {
    documentTicket_.Reset();
    TicketChanged(kDocumentScope);
  }
  if (scope >= kJobScope) {
    jobTicket_.Reset();
    TicketChanged(kJobScope);
  }
  return S_OK;
}

HRESULT PrintTicketManager::GetTicket(int scope, IXMLDOMDocument2** ticket) {
  if (!ticket) return E_POINTER;
  *ticket = nullptr;
  const HRESULT hr = EnsureTickets(scope);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMDocument2>* held = TicketOf(scope);
  // An unknown scope, or a level that is still empty, gives E_FAIL.
  if (!held || !*held) return E_FAIL;
  *ticket = held->Get();
  // The lent document ticket may be changed in place, so page tickets kept from it stop matching
  // until it is returned.
  if (scope == kDocumentScope) reuse_.DocumentLent();
  return S_OK;
}

HRESULT PrintTicketManager::CloneTicket(IXMLDOMDocument2* ticket, ComPtr<IXMLDOMDocument2>* clone) {
  if (!ticket || !clone) return E_POINTER;
  // A deep copy of the tree is the DOM its XML would load into, without the text in between.
  ComPtr<IXMLDOMNode> node;
  // VARIANT_TRUE copies the whole subtree, not just the document node.
  HRESULT hr = ticket->cloneNode(VARIANT_TRUE, node.ReleaseAndGetAddressOf());
  ComPtr<IXMLDOMDocument2> copy;
  if (SUCCEEDED(hr)) hr = node.As(copy);
  if (SUCCEEDED(hr)) *clone = std::move(copy);
  return hr;
}

HRESULT PrintTicketManager::GetCapabilities(IXMLDOMDocument2* ticket,
                                            ComPtr<IXMLDOMDocument2>* capabilities) {
  if (!ticket || !capabilities) return E_POINTER;
  if (!provider_) return E_PENDING;
  ComPtr<IXMLDOMDocument2> dom;
  // A new empty DOM whose IStream receives the capabilities XML.
  HRESULT hr = NewDom(&dom);
  ComPtr<IStream> ticketStream, capabilitiesStream;
  if (SUCCEEDED(hr)) hr = AsStream(ticket, &ticketStream);
  if (SUCCEEDED(hr)) hr = AsStream(dom.Get(), &capabilitiesStream);
  if (FAILED(hr)) return hr;
  BSTR message = nullptr;
  hr = PTGetPrintCapabilities(provider_, ticketStream.Get(), capabilitiesStream.Get(), &message);
  SysFreeString(message);
  if (FAILED(hr)) return hr;
  // Seeking back to the start is what loads the written XML into the DOM.
  hr = SeekToStart(capabilitiesStream.Get());
  if (SUCCEEDED(hr)) *capabilities = std::move(dom);
  return hr;
}

std::u16string PrintTicketManager::NewTicketPartName(std::u16string_view tag) {
  // Tick count and the C library's unseeded generator, as the ticket parts have always been
  // named; a name already written in this job draws again.
  for (;;) {
    // The name has the form "/PT_<tag>_<ticks>_<rand>.xml", for example "/PT_Page_5000_41.xml";
    // partNames_ keeps every name made, so a repeat in this job draws again.
    const std::string numbers = "_" + std::to_string(GetTickCount()) + "_" +
                                std::to_string(static_cast<unsigned>(std::rand())) + ".xml";
    std::u16string name = u"/PT_" + std::u16string(tag) + Utf8ToUtf16(numbers);
    if (partNames_.insert(name).second) return name;
  }
}

HRESULT PrintTicketManager::TicketXml(IXMLDOMDocument2* ticket, std::string* xml) {
  if (!ticket || !xml) return E_POINTER;
  xml->clear();
  return HResultBoundary([&] {
    ComPtr<IStream> stream;
    const HRESULT hr = AsStream(ticket, &stream);
    if (FAILED(hr)) return hr;
    // XML from a DOM is read with no size limit.
    return ReadWhole(stream.Get(), std::numeric_limits<std::size_t>::max(), xml);
  });
}

HRESULT PrintTicketManager::WriteTicketPart(IXpsDocumentConsumer* consumer,
                                            IXMLDOMDocument2* ticket, std::u16string_view tag,
                                            ComPtr<IPartPrintTicket>* part) {
  if (!ticket || !part) return E_POINTER;
  if (!consumer) return E_PENDING;
  part->Reset();
  std::string xml;
  const HRESULT hr = TicketXml(ticket, &xml);
  // The DOM's XML is read out in full, then written through the overload that takes text.
  return FAILED(hr) ? hr : WriteTicketPart(consumer, xml, tag, part);
}

HRESULT PrintTicketManager::WriteTicketPart(IXpsDocumentConsumer* consumer, std::string_view xml,
                                            std::u16string_view tag,
                                            ComPtr<IPartPrintTicket>* part) {
  if (!part) return E_POINTER;
  if (!consumer) return E_PENDING;
  part->Reset();
  // WriteChunked takes the length as a ULONG, so longer text cannot be passed in one call.
  if (xml.size() > std::numeric_limits<ULONG>::max()) return E_INVALIDARG;
  return HResultBoundary([&] {
    const std::u16string name = NewTicketPartName(tag);
    ComPtr<IPartPrintTicket> created;
    ComPtr<IPrintWriteStream> writer;
    HRESULT hr = consumer->GetNewEmptyPart(name.c_str(), IID_IPartPrintTicket,
                                           created.ReleaseAndGetVoidAddressOf(),
                                           writer.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = WriteChunked(writer.Get(), reinterpret_cast<const BYTE*>(xml.data()),
                      static_cast<ULONG>(xml.size()), &written);
    // The stream is closed even when writing failed; the part is handed out only on success.
    writer->Close();
    if (SUCCEEDED(hr)) *part = std::move(created);
    return hr;
  });
}

HRESULT PrintTicketManager::ConvertTicketToDevMode(IXMLDOMDocument2* ticket, PDEVMODEW* devmode,
                                                   ULONG* size) {
  // The provider is checked before the pointers, so *devmode is left untouched when there is none.
  if (!provider_) return E_PENDING;
  if (!devmode || !size || !ticket) {
    if (devmode) *devmode = nullptr;
    return E_POINTER;
  }
  *devmode = nullptr;
  ComPtr<IStream> stream;
  HRESULT hr = AsStream(ticket, &stream);
  if (FAILED(hr)) return hr;
  BSTR message = nullptr;
  hr = PTConvertPrintTicketToDevMode(provider_, stream.Get(), kUserDefaultDevmode, kPTJobScope,
                                     size, devmode, &message);
  SysFreeString(message);
  return hr;
}

// Hands the provider's memory back to PTReleaseMemory.
HRESULT PrintTicketManager::ReleaseDevMode(PDEVMODEW devmode) { return PTReleaseMemory(devmode); }

}  // namespace kx
