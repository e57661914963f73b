// SpoolerJobQuery: what the spooler knows of the job being printed: its document name, and whether
// it is being deleted. Opens the printer by name for its lifetime; without a printer name (or
// when the printer cannot be opened) it knows nothing.
#pragma once

#include <string>
#include <string_view>

#include "windef.h"

namespace kx {

class SpoolerJobQuery {
 public:
  SpoolerJobQuery(std::u16string_view printerName, DWORD jobId);
  ~SpoolerJobQuery();
  SpoolerJobQuery(const SpoolerJobQuery&) = delete;
  SpoolerJobQuery& operator=(const SpoolerJobQuery&) = delete;

  bool PrinterOpen() const { return printer_ != nullptr; }
  // The job's document name (at most 255 characters); empty when it cannot be read.
  std::u16string DocumentName() const;
  // True when the job's status says it is being deleted or was deleted.
  bool Deleting() const;

 private:
  // Reads JOB_INFO_1 (size first, then the block); calls use(info) when it was read.
  template <class Use>
  void ReadJob(Use&& use) const;

  HANDLE printer_ = nullptr;
  DWORD jobId_;
};

}  // namespace kx
