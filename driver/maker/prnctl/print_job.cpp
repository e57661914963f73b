/*
 * Runs one printer-control job. It loads the encoder library, binds its five functions and opens
 * one encoder. TakeEncoded packs the encoder's output into records of at most 64 KiB payload for
 * the caller's write callback. The converter reaches the job through the page sink: each sink
 * function recovers the Conversion from its context and forwards to BeginPage, WriteRows and
 * EndPage. With manual duplex, every second page goes to the SecondPass, and each finished back is
 * announced by a type-1 record holding its path. A failed write sets writeFailed_, after which
 * every page call fails.
 */
#include "print_job.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "winbase.h"

namespace kx::maker {
namespace {

template <typename Fn>
bool Bind(HMODULE library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(GetProcAddress(library, name));
  return *fn != nullptr;
}

// Conversion holds its context as its first member, so a context with the right magic is taken as
// the Conversion itself; anything else gives null and the sink call fails.
Conversion* ConversionOf(KxConverterContext* context) {
  if (!context || context->magic != kKxConverterContextMagic) return nullptr;
  return reinterpret_cast<Conversion*>(context);
}

int SinkBeginPage(KxConverterContext* context, const KxPageRequest* request,
                  KxRasterFormat* format) {
  Conversion* conversion = ConversionOf(context);
  // A second beginPage while a page is open is refused; pageOpen records whether the job started
  // the page.
  if (!conversion || !conversion->job || conversion->pageOpen || !request || !format) return 0;
  conversion->pageOpen = conversion->job->BeginPage(*request, format);
  return conversion->pageOpen;
}

int SinkWriteRows(KxConverterContext* context, const uint8_t* rows, uint32_t count) {
  Conversion* conversion = ConversionOf(context);
  return conversion && conversion->job && conversion->pageOpen &&
         conversion->job->WriteRows(rows, count);
}

int SinkEndPage(KxConverterContext* context) {
  Conversion* conversion = ConversionOf(context);
  if (!conversion || !conversion->job || !conversion->pageOpen) return 0;
  // pageOpen is cleared before the job ends the page, so even a failed end lets the converter
  // begin the next one.
  conversion->pageOpen = false;
  return conversion->job->EndPage();
}

int SinkCancelled(KxConverterContext* context) {
  Conversion* conversion = ConversionOf(context);
  // A conversion whose job has closed reports cancelled, so the converter stops; without a cancel
  // callback the job is never cancelled.
  if (!conversion || !conversion->job) return 1;
  BOOL cancelled = FALSE;
  if (conversion->cancel) conversion->cancel(&cancelled);
  return cancelled ? 1 : 0;
}

constexpr KxPageSink kSink = {SinkBeginPage, SinkWriteRows, SinkEndPage, SinkCancelled};

// Maps the converter's clockwise rotation to the encoder's orientation code; any other angle, such
// as 45, gives portrait.
int32_t OrientationOf(int32_t rotation) {
  switch (rotation) {
    case 270:
      return 1;  // landscape: the page's top at the media's left edge
    case 180:
      return 2;
    case 90:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

KxEncoderPage MakeEncoderPage(const KxPageRequest& request, const DevModeSettings& settings) {
  KxEncoderPage page{};
  // A positive size from the page wins, else the DEVMODE's, which may be 0 too; width and height
  // stay 0 for the encoder to derive.
  page.mediaWidth = request.mediaWidth > 0 ? request.mediaWidth : settings.mediaWidth;
  page.mediaHeight = request.mediaHeight > 0 ? request.mediaHeight : settings.mediaHeight;
  page.resolutionX = request.resolutionX;
  page.resolutionY = request.resolutionY;
  // Monochrome forces one channel: planesCode 4 with monochrome gives 1, planesCode 4 alone gives
  // 4, and 3 or any other code gives 3.
  page.channels = request.planesCode == 1 || settings.monochrome ? 1
                  : request.planesCode == 4                      ? 4
                                                                 : 3;
  page.duplex = settings.duplex;
  page.copies = settings.copies;
  page.orientation = OrientationOf(request.rotation);
  page.printQuality = settings.printQuality;
  page.mediaPosition = settings.mediaPosition;
  return page;
}

PrintJob* PrintJob::Open(const WCHAR* encoderPath, KxWriteCallback write, void* context,
                         KxCancelCallback /*cancel*/) {
  if (!encoderPath || !*encoderPath || !write) return nullptr;
  auto* job = new (std::nothrow) PrintJob;
  if (!job) return nullptr;
  job->write_ = write;
  job->writeContext_ = context;
  job->record_.reserve(kRecordHeader + kRecordPayload);
  job->record_.resize(kRecordHeader);
  job->encoderLibrary_ = LoadLibraryW(encoderPath);
  EncoderFunctions& f = job->functions_;
  // Any failure deletes the half-built job; the destructor copes because encoder_ is still null
  // and the library is freed only if it was loaded.
  if (!job->encoderLibrary_ || !Bind(job->encoderLibrary_, "KxEncoderOpen", &f.open) ||
      !Bind(job->encoderLibrary_, "KxEncoderStartPage", &f.startPage) ||
      !Bind(job->encoderLibrary_, "KxEncoderWriteRows", &f.writeRows) ||
      !Bind(job->encoderLibrary_, "KxEncoderEndPage", &f.endPage) ||
      !Bind(job->encoderLibrary_, "KxEncoderClose", &f.close) ||
      !(job->encoder_ = f.open(&PrintJob::TakeEncoded, job))) {
    delete job;
    return nullptr;
  }
  return job;
}

PrintJob::~PrintJob() {
  // Detached conversions fail their later sink calls, and PrnCtrlXPS2SPDLClose then skips
  // CloseConversion.
  for (Conversion* conversion : conversions_) conversion->job = nullptr;
  // The last sheet of an odd manual-duplex job still goes round: a white back.
  std::u16string blank;
  if (!writeFailed_ && secondPass_.NeedsBlankBack() && secondPass_.BlankBack(&blank))
    ReportBack(blank);
  // Abandon calls the encoder's close, so this must come before FreeLibrary; by the time
  // secondPass_ is destroyed, nothing is left open.
  secondPass_.DropOpenBack();  // while the encoder library is loaded
  // Closing the encoder hands its last bytes to TakeEncoded; Flush then sends whatever is still
  // pending.
  if (encoder_) functions_.close(encoder_);
  Flush();
  if (encoderLibrary_) FreeLibrary(encoderLibrary_);
}

Conversion* PrintJob::OpenConversion(KxCancelCallback cancel) {
  auto* conversion = new (std::nothrow) Conversion;
  if (!conversion) return nullptr;
  conversion->context = {kKxConverterContextMagic, sizeof(KxConverterContext), &kSink, nullptr,
                         nullptr};
  conversion->job = this;
  conversion->cancel = cancel;
  conversions_.insert(conversion);
  return conversion;
}

void PrintJob::CloseConversion(Conversion* conversion) {
  // Closing a conversion mid-page fails the whole job: later pages, row writes and a blank back
  // are all refused.
  if (conversion->pageOpen) writeFailed_ = true;  // a page cut short: the stream is unusable
  conversions_.erase(conversion);
}

bool PrintJob::BeginPage(const KxPageRequest& request, KxRasterFormat* format) {
  const KxEncoderPage page = MakeEncoderPage(request, settings_);
  KxEncoderGeometry geometry{};
  if (writeFailed_) return false;
  // Odd sides_ means the sheet's front is out, so this page is a back; manualDuplex 2 (short edge)
  // turns it.
  backOpen_ = settings_.manualDuplex != 0 && secondPass_.NextIsBack();
  if (backOpen_) {
    if (!secondPass_.BeginBack(page, settings_.manualDuplex == 2, &geometry)) return false;
  } else {
    if (!functions_.startPage(encoder_, &page, &geometry)) return false;
    // The front is counted only after the encoder accepts it, so a refused front does not shift
    // the front/back alternation.
    if (settings_.manualDuplex) secondPass_.CountFront(page);
  }
  *format = {geometry.width, geometry.height, static_cast<uint32_t>(page.channels),
             geometry.bytesPerLine};
  // Starting the page may produce bytes whose flush fails, so the result checks writeFailed_
  // again. Channels come from page.channels: a CMYK request under monochrome gets a 1-channel
  // format.
  return !writeFailed_;
}

bool PrintJob::WriteRows(const uint8_t* rows, uint32_t count) {
  if (writeFailed_) return false;
  if (backOpen_) return secondPass_.WriteRows(rows, count);
  return functions_.writeRows(encoder_, rows, count) && !writeFailed_;
}

bool PrintJob::EndPage() {
  // Flushing after each front sends the page's tail now instead of waiting for the next 64 KiB.
  if (!backOpen_) return functions_.endPage(encoder_) && Flush();
  backOpen_ = false;
  std::u16string path;
  return secondPass_.EndBack(&path) && ReportBack(path);
}

bool PrintJob::ReportBack(const std::u16string& path) {
  // Each character becomes its low byte, then its high byte, followed by two zero bytes: a
  // 3-character path makes 8 bytes.
  std::vector<uint8_t> payload((path.size() + 1) * 2, 0);  // UTF-16LE with its terminator
  for (std::size_t i = 0; i < path.size(); ++i) {
    payload[2 * i] = static_cast<uint8_t>(path[i]);
    payload[2 * i + 1] = static_cast<uint8_t>(path[i] >> 8);
  }
  return WriteRecord(1, payload.data(), payload.size());
}

bool PrintJob::WriteRecord(uint8_t type, const uint8_t* payload, std::size_t size) {
  // Pending printer data is sent first, so this record follows the bytes that came before it.
  if (!Flush()) return false;
  std::vector<uint8_t> record(kRecordHeader + size, 0);
  record[0] = type;
  // Header layout: byte 0 is the type, bytes 1 to 3 are zero, and bytes 4 to 7 hold the payload
  // size little-endian, so 8 is 08 00 00 00.
  for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  std::copy_n(payload, size, record.data() + kRecordHeader);
  if (FAILED(write_(record.data(), static_cast<DWORD>(record.size()), writeContext_)))
    writeFailed_ = true;
  return !writeFailed_;
}

int PrintJob::TakeEncoded(void* context, const uint8_t* bytes, std::size_t count) {
  auto* job = static_cast<PrintJob*>(context);
  while (count > 0 && !job->writeFailed_) {
    // Fills the pending record up to 65536 payload bytes and sends each full one: 100000 bytes
    // into an empty record send 65536 and leave 34464 pending.
    const std::size_t room = kRecordHeader + kRecordPayload - job->record_.size();
    const std::size_t chunk = count < room ? count : room;
    job->record_.insert(job->record_.end(), bytes, bytes + chunk);
    bytes += chunk;
    count -= chunk;
    if (job->record_.size() == kRecordHeader + kRecordPayload) job->Flush();
  }
  return !job->writeFailed_;
}

bool PrintJob::Flush() {
  const std::size_t payload = record_.size() - kRecordHeader;
  // An empty payload writes nothing, so flushing at each page end or at close never sends an empty
  // record.
  if (payload == 0 || writeFailed_) return !writeFailed_;
  std::memset(record_.data(), 0, kRecordHeader);  // type 0: printer data
  for (int i = 0; i < 4; ++i) record_[4 + i] = static_cast<uint8_t>(payload >> (8 * i));
  const HRESULT hr = write_(record_.data(), static_cast<DWORD>(record_.size()), writeContext_);
  record_.resize(kRecordHeader);
  if (FAILED(hr)) writeFailed_ = true;
  return !writeFailed_;
}

}  // namespace kx::maker
