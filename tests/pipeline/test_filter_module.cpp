// kxtestfilter: a filter module whose filters misbehave on purpose, to drive the service's stop
// paths. Each class identifier is one behaviour (see test_filter_module.h).
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "filterpipeline.h"
#include "kx/com_object.h"
#include "kx/scoped_variant.h"
#include "part_pump.h"
#include "test_filter_module.h"
#include "winspool.h"

// Gives the exported entry points default visibility, so they can be found in the shared object
// even when the rest of the module is hidden.
#define KX_EXPORT __attribute__((visibility("default")))

namespace {

// Counts TestFilter objects alive across all threads. DllCanUnloadNow answers S_OK only when this
// count is zero.
std::atomic<long> liveFilters{0};

class TestFilter final : public kx::ComObject<IPrintPipelineFilter> {
 public:
  explicit TestFilter(kx::test::TestFilterKind kind) : kind_(kind) { ++liveFilters; }
  ~TestFilter() override { --liveFilters; }

  // Keeps references to the communicator, the bag and the manager control, which StartOperation
  // and ShutdownOperation use later.
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator,
                                             IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl* control) override {
    communicator_ = kx::ComPtr<IInterFilterCommunicator>(communicator);
    bag_ = kx::ComPtr<IPrintPipelinePropertyBag>(bag);
    control_ = kx::ComPtr<IPrintPipelineManagerControl>(control);
    return S_OK;
  }
  // exchange makes FilterFinished be reported at most once, whether the pipeline calls
  // ShutdownOperation or StartOperation calls it at its own end.
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override {
    if (!finished_.exchange(true)) control_->FilterFinished();
    return S_OK;
  }
  // Copies parts from reader to writer until there is no part, a call fails, or a shutdown has
  // marked the filter finished. Parts 0 and 1 are always passed on. At the third, kFailMidway
  // requests a shutdown with E_NOTIMPL and returns. kStopEarly returns S_OK without closing its
  // writer or reporting finished. kCheckBag checks the bag first and copies nothing if that check
  // fails.
  HRESULT STDMETHODCALLTYPE StartOperation() override {
    kx::ComPtr<IXpsDocumentProvider> reader;
    kx::ComPtr<IXpsDocumentConsumer> writer;
    communicator_->RequestReader(reader.ReleaseAndGetVoidAddressOf());
    communicator_->RequestWriter(writer.ReleaseAndGetVoidAddressOf());
    HRESULT hr = kind_ == kx::test::TestFilterKind::kCheckBag ? CheckBag() : S_OK;
    for (int parts = 0; SUCCEEDED(hr) && !finished_; ++parts) {
      if (parts == 2 && kind_ == kx::test::TestFilterKind::kFailMidway) {
        control_->RequestShutdown(E_NOTIMPL, nullptr);
        return E_NOTIMPL;
      }
      if (parts == 2 && kind_ == kx::test::TestFilterKind::kStopEarly) return S_OK;
      kx::ComPtr<IUnknown> part;
      hr = reader->GetXpsPart(part.ReleaseAndGetAddressOf());
      // A null part with a successful result is the end of the input.
      if (FAILED(hr) || !part) break;
      hr = kx::xps::SendPart(writer.Get(), part.Get());
    }
    writer->CloseSender();
    // A failure that did not come from a shutdown is reported to the manager, so the whole
    // pipeline stops.
    if (FAILED(hr) && !finished_) control_->RequestShutdown(hr, nullptr);
    ShutdownOperation();
    // After a shutdown, the filter reports S_OK even if a read or send failed.
    return finished_ ? S_OK : hr;
  }

 private:
  // Every property the pipeline promises, of the right kind.
  HRESULT CheckBag() {
    // Each property must exist and, except PrintClassFactory, hold the expected VARIANT type.
    kx::ScopedVariant name, id, ticket, factory;
    if (FAILED(bag_->GetProperty(u"PrinterName", name.Out())) || name.Get().vt != VT_BSTR ||
        FAILED(bag_->GetProperty(u"PrintJobId", id.Out())) || id.Get().vt != VT_UI4 ||
        FAILED(bag_->GetProperty(u"PrintClassFactory", factory.Out())) ||
        FAILED(bag_->GetProperty(u"PerUserPrintTicket", ticket.Out())) ||
        ticket.Get().vt != VT_UNKNOWN)
      return E_INVALIDARG;
    if (!JobIsSpooled(name.Get().bstrVal, id.Get().ulVal)) return E_INVALIDARG;
    // The job's printer, open for the filters, and the user's token, both lent.
    kx::ScopedVariant printer, token;
    DWORD needed = 0;
    if (FAILED(bag_->GetProperty(u"PrinterHandle", printer.Out())) ||
        printer.Get().vt != VT_BYREF ||
        (GetJobW(printer.Get().byref, id.Get().ulVal, 1, nullptr, 0, &needed), needed == 0) ||
        FAILED(bag_->GetProperty(u"UserSecurityToken", token.Out())) ||
        token.Get().vt != VT_BYREF || !token.Get().byref)
      return E_INVALIDARG;
    kx::ComPtr<IPrintReadStreamFactory> streams;
    kx::ComPtr<IPrintReadStream> stream;
    if (FAILED(kx::ComPtr<IUnknown>(ticket.Get().punkVal).As(streams)) ||
        FAILED(streams->GetStream(stream.ReleaseAndGetAddressOf())))
      return E_INVALIDARG;
    std::string text;
    char buffer[4096];
    ULONG read = 0;
    BOOL end = FALSE;
    // Reads until a read fails or returns zero bytes; the end flag is not consulted.
    while (SUCCEEDED(stream->ReadBytes(buffer, sizeof buffer, &read, &end)) && read > 0)
      text.append(buffer, read);
    return text.find("psf:PrintTicket") == std::string::npos ? E_INVALIDARG : S_OK;
  }

  // The job id names a job of that printer, registered for the input "in.xps".
  static bool JobIsSpooled(BSTR printerName, DWORD jobId) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName, &printer, nullptr)) return false;
    DWORD needed = 0;
    // First call sizes the buffer. The second fills it, and the leading JOB_INFO_1W is copied out
    // of the byte buffer before its fields are read.
    GetJobW(printer, jobId, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    JOB_INFO_1W info{};
    const bool read = needed >= sizeof info &&
                      GetJobW(printer, jobId, 1, buffer.data(), needed, &needed) &&
                      (std::memcpy(&info, buffer.data(), sizeof info), info.JobId == jobId) &&
                      std::u16string_view(info.pDocument) == u"in.xps";
    ClosePrinter(printer);
    return read;
  }

  kx::test::TestFilterKind kind_;
  std::atomic<bool> finished_{false};
  kx::ComPtr<IInterFilterCommunicator> communicator_;
  kx::ComPtr<IPrintPipelinePropertyBag> bag_;
  kx::ComPtr<IPrintPipelineManagerControl> control_;
};

}  // namespace

// Creates a new TestFilter for a class listed in kTestFilterClasses and returns the requested
// interface of that filter itself, not a class factory. Any other class gets
// CLASS_E_CLASSNOTAVAILABLE.
extern "C" KX_EXPORT HRESULT DllGetClassObject(REFCLSID classId, REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const auto& [kind, id] : kx::test::kTestFilterClasses) {
    if (!IsEqualCLSID(classId, id)) continue;
    auto filter = kx::MakeComObject<TestFilter>(kind);
    return filter->QueryInterface(riid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" KX_EXPORT HRESULT DllCanUnloadNow() { return liveFilters == 0 ? S_OK : S_FALSE; }
