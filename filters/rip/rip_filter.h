// RipFilter: the last filter of the chain (kxrip). It turns the XPS pages it receives into the
// printer's own data: per page it gives the maker's printer-control library the page's DEVMODE
// and streams the page markup into the maker's converter (ConverterFeed); the printer data
// comes back through the write callback as output records and goes, as it arrives, to the
// pipeline's write stream, this filter's only output. It runs a part loop of its own and
// forwards nothing. File paths among the records are the second pass of a manual-duplex job,
// handed to the user's desktop at the end (ManualDuplexHandoff).
#pragma once

#include <string>

#include "filter_base.h"
#include "job_description.h"
#include "manual_duplex_handoff.h"
#include "output_record_reader.h"
#include "printer_control_library.h"

namespace kx {

class RipFilter : public FilterBase {
 public:
  RipFilter();
  ~RipFilter() override;

  // Fails the job with the first failure of the part loop (the pipeline must not take a job
  // whose printer data was cut short for a printed one).
  HRESULT STDMETHODCALLTYPE StartOperation() override;

  // The write and cancel callbacks handed to the printer-control library.
  static HRESULT WriteCallback(const BYTE* buffer, DWORD count, void* context);
  static INT CancelCallback(BOOL* cancelled);

  // The manual-duplex hand-off: the list file of the reported paths, the channel.
  const ManualDuplexHandoff& ManualDuplex() const { return manualDuplex_; }

 protected:
  virtual HRESULT OnFixedPage(IFixedPage* page);
  virtual HRESULT OnFixedDocument(IFixedDocument* document);
  virtual HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence);
  virtual HRESULT OnXpsDocument(IXpsDocument* document);
  // Closes the conversion and the job: the library's last printer data arrives here.
  virtual HRESULT OnEndOfStream();
  // Obtains reader and writer and opens the job in the printer-control library.
  virtual HRESULT ConnectStreams();

 private:
  void ReadSettings();
  HRESULT RunPartLoop();
  HRESULT DispatchPart(IUnknown* part);
  void ReportProgress(EXpsJobConsumption update);
  std::u16string EncoderPath() const;
  HRESULT FeedPage(IFixedPage* page, IXMLDOMDocument2* ticket);

  ComPtr<IPrintWriteStream> writer_;
  ComPtr<IXpsDocumentProvider> reader_;
  UINT pageInDocument_ = 0;
  UINT documentCount_ = 0;
  UINT pageCount_ = 0;
  PrinterControlLibrary control_;
  void* job_ = nullptr;
  void* conversion_ = nullptr;
  void* converterContext_ = nullptr;
  OutputRecordReader records_;
  ManualDuplexHandoff manualDuplex_;
  int bitsPerPixel_ = 8;
  int outputPlanes_ = 3;
  int portraitRotation_ = 0;
  int landscapeRotation_ = 270;
  ComPtr<IPrintPipelineProgressReport> progress_;
  JobDescription jobDescription_{};
};

}  // namespace kx
