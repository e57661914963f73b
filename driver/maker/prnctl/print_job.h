// A printer-control job: the encoder library it loaded, the DEVMODE settings of the page being
// converted, and the framing of everything the encoder produces into type-0 records for the
// caller's write callback. Conversions (the converter's page sink) belong to one job.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "devmode_settings.h"
#include "encoder_functions.h"
#include "kxmaker.h"
#include "kxmaker_session.h"
#include "second_pass.h"

namespace kx::maker {

class PrintJob;

// The conversion handle: its converter context is what the converter library receives.
struct Conversion {
  KxConverterContext context;  // first: the converter's context pointer is the conversion's
  PrintJob* job = nullptr;     // null once the job closed under it
  KxCancelCallback cancel = nullptr;
  bool pageOpen = false;
};

class PrintJob {
 public:
  // Null when the encoder library cannot be loaded or lacks an entry point.
  static PrintJob* Open(const WCHAR* encoderPath, KxWriteCallback write, void* context,
                        KxCancelCallback cancel);
  ~PrintJob();  // ends the stream and flushes it
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void SetDevMode(const void* devmode, std::size_t size) { settings_ = ReadDevMode(devmode, size); }
  const DevModeSettings& settings() const { return settings_; }

  Conversion* OpenConversion(KxCancelCallback cancel);
  void CloseConversion(Conversion* conversion);

  bool BeginPage(const KxPageRequest& request, KxRasterFormat* format);
  bool WriteRows(const uint8_t* rows, uint32_t count);
  bool EndPage();

  // Record framing: the payload of one type-0 record is collected up to this size.
  static constexpr std::size_t kRecordPayload = 64 * 1024;
  static constexpr std::size_t kRecordHeader = 8;

 private:
  PrintJob() = default;
  static int TakeEncoded(void* job, const uint8_t* bytes, std::size_t count);
  bool Flush();
  // One record of another type than printer data, after the pending printer data.
  bool WriteRecord(uint8_t type, const uint8_t* payload, std::size_t size);
  bool ReportBack(const std::u16string& path);

  KxWriteCallback write_ = nullptr;
  void* writeContext_ = nullptr;
  HMODULE encoderLibrary_ = nullptr;
  EncoderFunctions functions_;
  void* encoder_ = nullptr;
  SecondPass secondPass_{functions_};
  bool backOpen_ = false;  // the open page is a back of the second pass
  DevModeSettings settings_;
  std::vector<uint8_t> record_;  // header space, then the pending payload
  bool writeFailed_ = false;
  std::unordered_set<Conversion*> conversions_;
};

// Values of the page header from the converter's request and the DEVMODE.
KxEncoderPage MakeEncoderPage(const KxPageRequest& request, const DevModeSettings& settings);

}  // namespace kx::maker
