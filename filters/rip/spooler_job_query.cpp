/*
 * Wraps a spooler printer handle that is opened in the constructor and closed in the destructor.
 * Both queries go through ReadJob, which fetches level-1 job information into a temporary block
 * and hands it to a callback, so each answer keeps its default (an empty name, not deleting) when
 * any step fails.
 */
#include "spooler_job_query.h"

#include <algorithm>

#include "winspool.h"

namespace kx {
namespace {

constexpr std::size_t kMaxDocumentName = 255;

}  // namespace

SpoolerJobQuery::SpoolerJobQuery(std::u16string_view printerName, DWORD jobId) : jobId_(jobId) {
  if (printerName.empty()) return;
  std::u16string name(printerName);
  if (!OpenPrinterW(name.data(), &printer_, nullptr)) printer_ = nullptr;
}

SpoolerJobQuery::~SpoolerJobQuery() {
  if (printer_) ClosePrinter(printer_);
}

template <class Use>
void SpoolerJobQuery::ReadJob(Use&& use) const {
  if (!printer_) return;
  DWORD needed = 0;
  GetJobW(printer_, jobId_, 1, nullptr, 0, &needed);
  // The first call only reports the size needed; a size below the fixed JOB_INFO_1W means the job
  // could not be read, and the query gives up.
  if (needed < sizeof(JOB_INFO_1W)) return;
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
  if (!block) return;
  if (GetJobW(printer_, jobId_, 1, block, needed, &needed))
    use(*reinterpret_cast<const JOB_INFO_1W*>(block));
  LocalFree(block);
}

std::u16string SpoolerJobQuery::DocumentName() const {
  std::u16string name;
  ReadJob([&](const JOB_INFO_1W& info) {
    if (!info.pDocument) return;
    const std::u16string_view document(info.pDocument);
    name = document.substr(0, std::min(document.size(), kMaxDocumentName));
  });
  return name;
}

bool SpoolerJobQuery::Deleting() const {
  bool deleting = false;
  ReadJob([&](const JOB_INFO_1W& info) {
    deleting = (info.Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
  });
  return deleting;
}

}  // namespace kx
