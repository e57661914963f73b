// ManualDuplexHandoff: the rip filter's side of manual duplex. The printer-control library
// reports the second-pass files of a manual-duplex job as paths (type 1 output records); they
// are collected in the ListFile. At the end of the job an asynchronous print UI request asks the
// spooler to call this module's StartManualDuplex on the user's desktop, which starts the
// driver's assistant program with the list file; without the request (an old system, a job
// shut down) the list file is deleted.
#pragma once

#include <string_view>

#include "filterpipeline.h"
#include "kx/com_ptr.h"
#include "list_file.h"
#include "prnasnot.h"

namespace kx {

class ManualDuplexHandoff {
 public:
  // Opens the job's notification channel through the factory's IPrintAsyncNotify (per-user,
  // bidirectional). S_OK without a channel on a system of major version 5 or below.
  HRESULT OpenChannel(IPrintClassObjectFactory* factory, const WCHAR* printerName, ULONG jobId);

  // A path the printer-control library reported.
  HRESULT AddPath(std::u16string_view path) { return listFile_.Add(path); }

  // End of the job: when there is a list file, sends the request, or deletes the list file when
  // the request may not or cannot be sent (nobody else would ever read it). The bag gives the
  // assistant's file name ("KxmdFileName64").
  HRESULT Finish(IPrintPipelinePropertyBag* bag, bool finished);

  const ListFile& List() const { return listFile_; }

 private:
  HRESULT SendRequest(IPrintPipelinePropertyBag* bag);

  ComPtr<IPrintAsyncNotify> notify_;
  ComPtr<IPrintAsyncNotifyChannel> channel_;
  ListFile listFile_;
};

}  // namespace kx
