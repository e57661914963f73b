/*
 * Drives one print job from the pipeline's XPS parts to the maker's converter. StartOperation
 * reads the property bag, connects the streams and opens the library's job, conversion and
 * converter context in that order, then pulls parts until the stream ends. DispatchPart hands
 * document-level parts to the ticket manager and each page to OnFixedPage, which sets the page's
 * DEVMODE and streams its markup through a ConverterFeed. Printer data returns through
 * WriteCallback into records_, which writes it to the write stream and passes file paths to the
 * manual-duplex hand-off; OnEndOfStream closes conversion and job.
 */
#include "rip_filter.h"

#include <algorithm>

#include "connect_streams.h"
#include "converter_feed.h"
#include "kx/hresult_error.h"
#include "kx/scoped_variant.h"
#include "media_size_settings.h"
#include "module_directory.h"
#include "objbase.h"
#include "page_device_codes.h"
#include "resolution_settings.h"
#include "rewrite_page.h"
#include "spooler_job_query.h"

namespace kx {
namespace {

// 260 is the Windows MAX_PATH; the encoder path stays below it to leave room for a terminator.
constexpr std::size_t kMaxPath = 260;

// The bag's 32-bit integer of that name, when the bag has one.
void ReadInteger(IPrintPipelinePropertyBag* bag, const WCHAR* name, int* value) {
  ScopedVariant variant;
  // Only S_OK with a 32-bit integer changes *value, so a missing or mistyped setting keeps the
  // member's default.
  if (bag->GetProperty(name, variant.Out()) == S_OK &&
      (variant.Get().vt == VT_I4 || variant.Get().vt == VT_UI4))
    *value = variant.Get().lVal;
}

}  // namespace

RipFilter::RipFilter()
    : records_(
          [this](const BYTE* bytes, ULONG count) -> HRESULT {
            if (!writer_) return E_POINTER;
            ULONG written = 0;
            const HRESULT hr = writer_->WriteBytes(bytes, count, &written);
            // A partial write counts as a failure even when WriteBytes succeeded.
            return SUCCEEDED(hr) && written != count ? E_FAIL : hr;
          },
          // A path that cannot be listed is left out; the job itself goes on.
          [this](std::u16string path) { manualDuplex_.AddPath(path); }) {}

RipFilter::~RipFilter() {
  reader_.Reset();
  writer_.Reset();
}

HRESULT RipFilter::WriteCallback(const BYTE* buffer, DWORD count, void* context) {
  // context is the this pointer given to the library's open call; empty writes succeed without
  // reaching the reader.
  if (count == 0 || !context) return S_OK;
  auto* filter = static_cast<RipFilter*>(context);
  return HResultBoundary([&] { return filter->records_.Read(buffer, count); });
}

INT RipFilter::CancelCallback(BOOL* cancelled) {
  // Never reports a cancellation.
  if (cancelled) *cancelled = FALSE;
  return 1;
}

HRESULT RipFilter::StartOperation() {
  // Without every library entry point the operation fails at once, before COM or any stream.
  if (!control_.Loaded()) return E_FAIL;
  if (propertyBag_) ReadSettings();
  // Its result is not examined: without a channel the list file is deleted at the end.
  HResultBoundary([&] {
    return manualDuplex_.OpenChannel(classObjectFactory_.Get(), printerName_.Get(), jobId_);
  });

  pageInDocument_ = 0;
  documentCount_ = 0;
  pageCount_ = 0;
  // CoUninitialize below is paired only with a successful entry; a failed entry becomes the
  // result, and no stream is connected.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool comEntered = SUCCEEDED(hr);
  if (comEntered) hr = HResultBoundary([&] { return ConnectStreams(); });
  if (SUCCEEDED(hr)) hr = HResultBoundary([&] { return LoadUserTicket(); });
  if (SUCCEEDED(hr)) {
    hr = RunPartLoop();
    // Closed after the loop whatever its result, so the pipeline sees the end of the printer data.
    if (writer_) writer_->Close();
  }
  if (propertyBag_) propertyBag_->DeleteProperty(u"ProgressReport");
  progress_.Reset();
  if (comEntered) CoUninitialize();

  if (FAILED(hr)) {
    if (finished_) {
      hr = S_OK;  // shut down by the pipeline: the job's failure is reported elsewhere
    } else if (managerControl_) {
      managerControl_->RequestShutdown(hr, nullptr);
    }
  }
  // Runs on every path past the library check.
  ReportFinished();
  return hr;
}

void RipFilter::ReadSettings() {
  ReadInteger(propertyBag_.Get(), u"OutputBitsPixel", &bitsPerPixel_);
  ReadInteger(propertyBag_.Get(), u"OutputPlanes", &outputPlanes_);
  ReadInteger(propertyBag_.Get(), u"PortraitRotation", &portraitRotation_);
  ReadInteger(propertyBag_.Get(), u"LandscapeRotation", &landscapeRotation_);

  ScopedVariant progress;
  // progress_ is kept only when the bag holds a non-null IUnknown that answers for the progress
  // interface; otherwise ReportProgress stays silent.
  if (SUCCEEDED(propertyBag_->GetProperty(u"ProgressReport", progress.Out())) &&
      progress.Get().vt == VT_UNKNOWN && progress.Get().punkVal &&
      FAILED(progress.Get().punkVal->QueryInterface(IID_IPrintPipelineProgressReport,
                                                    progress_.ReleaseAndGetVoidAddressOf())))
    progress_.Reset();
}

HRESULT RipFilter::RunPartLoop() {
  HRESULT hr = S_OK;
  for (;;) {
    ComPtr<IUnknown> part;
    hr = reader_->GetXpsPart(part.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // A null part or a set finished_ ends the loop and leads to OnEndOfStream; a failure returns
    // at once and skips it.
    if (!part || finished_) break;
    hr = DispatchPart(part.Get());
    if (FAILED(hr)) return hr;
  }
  return HResultBoundary([&] { return OnEndOfStream(); });
}

HRESULT RipFilter::DispatchPart(IUnknown* part) {
  return HResultBoundary([&]() -> HRESULT {
    // The first interface a part answers to decides its handler.
    if (ComPtr<IXpsDocument> document;
        SUCCEEDED(part->QueryInterface(IID_IXpsDocument, document.ReleaseAndGetVoidAddressOf())))
      return OnXpsDocument(document.Get());
    if (ComPtr<IFixedDocumentSequence> sequence; SUCCEEDED(part->QueryInterface(
            IID_IFixedDocumentSequence, sequence.ReleaseAndGetVoidAddressOf()))) {
      ReportProgress(XpsJob_DocumentSequenceAdded);
      return OnFixedDocumentSequence(sequence.Get());
    }
    if (ComPtr<IFixedDocument> document; SUCCEEDED(
            part->QueryInterface(IID_IFixedDocument, document.ReleaseAndGetVoidAddressOf()))) {
      // Page numbering restarts with each fixed document; pageCount_ keeps the job total.
      pageInDocument_ = 0;
      ++documentCount_;
      ReportProgress(XpsJob_FixedDocumentAdded);
      return OnFixedDocument(document.Get());
    }
    if (ComPtr<IFixedPage> page;
        SUCCEEDED(part->QueryInterface(IID_IFixedPage, page.ReleaseAndGetVoidAddressOf()))) {
      ++pageInDocument_;
      ++pageCount_;
      ReportProgress(XpsJob_FixedPageAdded);
      return OnFixedPage(page.Get());
    }
    return S_OK;  // resources reach the converter through the page
  });
}

void RipFilter::ReportProgress(EXpsJobConsumption update) {
  if (progress_) progress_->ReportProgress(update);
}

std::u16string RipFilter::EncoderPath() const {
  ScopedVariant name;
  if (!propertyBag_ || propertyBag_->GetProperty(u"EncDllName64", name.Out()) != S_OK ||
      name.Get().vt != VT_BSTR || !name.Get().bstrVal)
    return {};
  std::u16string_view value(name.Get().bstrVal, SysStringLen(name.Get().bstrVal));
  // The name and the joined path are both cut to 259 characters: a 200-character directory and a
  // 100-character name give 300, trimmed to 259.
  value = value.substr(0, std::min(value.size(), kMaxPath - 1));
  std::u16string path = ModuleDirectory() + std::u16string(value);
  if (path.size() >= kMaxPath) path.resize(kMaxPath - 1);
  return path;
}

HRESULT RipFilter::ConnectStreams() {
  // The streams are checked before the job is opened, so that no job is left open for them.
  const HRESULT hr =
      kx::ConnectStreams(communicator_.Get(), managerControl_.Get(), &reader_, &writer_);
  if (FAILED(hr)) return hr;

  // A null printer name becomes empty, which gives SpoolerJobQuery no printer and so an empty
  // document name.
  const std::u16string printerName(printerName_.Get() ? printerName_.Get() : u"");
  std::u16string documentName;
  ScopedVariant jobId;
  // Without an integer job id, jobId_ keeps its value and no document name is asked for.
  if (propertyBag_ && SUCCEEDED(propertyBag_->GetProperty(u"PrintJobId", jobId.Out())) &&
      (jobId.Get().vt == VT_UI4 || jobId.Get().vt == VT_I4)) {
    jobId_ = jobId.Get().ulVal;
    documentName = SpoolerJobQuery(printerName, jobId_).DocumentName();
  }
  jobDescription_ = MakeJobDescription(printerName, documentName, jobId_);

  const std::u16string encoder = EncoderPath();
  job_ = control_.open("driverout", 0, encoder.c_str(), &RipFilter::WriteCallback, this,
                       jobDescription_.data(), &RipFilter::CancelCallback);
  if (!job_) return E_FAIL;
  // Each handle is opened on the one before (job, then conversion, then converter context); a null
  // one fails the operation before the part loop.
  conversion_ = control_.conversionOpen(&RipFilter::CancelCallback, job_);
  if (!conversion_) return E_FAIL;
  converterContext_ = control_.converterContext(conversion_);
  return converterContext_ ? S_OK : E_FAIL;
}

HRESULT RipFilter::OnFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  IXMLDOMDocument2* ticket = nullptr;
  HRESULT hr = ticketManager_.UpdatePageTicket(page, &ticket, TicketUse::kRead);
  // ERROR_NOT_FOUND skips the page with S_FALSE, which the part loop takes as success.
  if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return S_FALSE;
  if (FAILED(hr)) return hr;
  PDEVMODEW devmode = nullptr;
  ULONG size = 0;
  hr = ticketManager_.ConvertTicketToDevMode(ticket, &devmode, &size);
  if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return S_FALSE;
  if (FAILED(hr)) return hr;
  // The page's DEVMODE reaches the library before its markup and is released after FeedPage,
  // whatever FeedPage returns.
  control_.devModeSet(devmode, size, job_);
  hr = HResultBoundary([&] { return FeedPage(page, ticket); });
  ticketManager_.ReleaseDevMode(devmode);
  return hr;
}

HRESULT RipFilter::FeedPage(IFixedPage* page, IXMLDOMDocument2* ticket) {
  MediaSizeSettings media;
  ResolutionSettings resolution;
  {
    const PrintTicketDocument document(TicketRoot::PrintTicket, privateNamespace_.Get(), ticket);
    ReadMediaSize(document, &media);
    ReadResolution(document, &resolution);
  }
  PageDevice device;
  device.width = media.width;
  device.height = media.height;
  device.resolutionX = resolution.resolutionX;
  device.resolutionY = resolution.resolutionY;
  // With the defaults, a landscape page gives code 5 (270 degrees) and a portrait page code 2 (0
  // degrees); the default 3 planes gives planes code 3.
  device.rotationCode = RotationCode(media.orientation, portraitRotation_, landscapeRotation_);
  device.planesCode = PlanesCode(outputPlanes_);
  device.outputPlanes = outputPlanes_;
  device.bitsPerPixel = bitsPerPixel_;
  const std::u16string printerName(printerName_.Get() ? printerName_.Get() : u"");
  // Attach adopts the reference from new without adding one, so the feed is released after
  // RewritePage; the printer name passed is capped at 255 characters.
  auto feed = ComPtr<ConverterFeed>::Attach(new ConverterFeed(
      page, device, job_, converterContext_, true,
      std::u16string_view(printerName).substr(0, std::min<std::size_t>(printerName.size(), 255)),
      jobId_));
  return RewritePage(page, feed.Get());
}

HRESULT RipFilter::OnFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  return ticketManager_.UpdateDocumentTicket(document);
}

HRESULT RipFilter::OnFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  return ticketManager_.UpdateJobTicket(sequence);
}

HRESULT RipFilter::OnXpsDocument(IXpsDocument* document) { return document ? S_OK : E_POINTER; }

HRESULT RipFilter::OnEndOfStream() {
  if (conversion_) control_.conversionClose(conversion_);
  // Handles are cleared once closed, so a repeated call closes nothing twice.
  conversion_ = nullptr;
  if (job_) control_.close(job_);
  job_ = nullptr;
  converterContext_ = nullptr;
  // Finished last, after the final records and the paths among them have come in.
  manualDuplex_.Finish(propertyBag_.Get(), finished_ != 0);
  return S_OK;
}

}  // namespace kx
