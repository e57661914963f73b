// ProgressReport: the pipeline's IPrintPipelineProgressReport ("ProgressReport" in the property
// bag). The filter that consumes the pages reports each one; the count goes to a callback, from
// that filter's thread.
#pragma once

#include <atomic>
#include <functional>

#include "filterpipeline.h"
#include "kx/com_object.h"

namespace kx::pipeline {

class ProgressReport final : public ComObject<IPrintPipelineProgressReport> {
 public:
  explicit ProgressReport(std::function<void(unsigned)> onPage) : onPage_(std::move(onPage)) {}

  HRESULT STDMETHODCALLTYPE ReportProgress(EXpsJobConsumption update) override {
    if (update != XpsJob_FixedPageAdded) return S_OK;
    const unsigned pages = ++pages_;
    if (onPage_) onPage_(pages);
    return S_OK;
  }

  unsigned Pages() const { return pages_; }

 private:
  std::function<void(unsigned)> onPage_;
  std::atomic<unsigned> pages_{0};
};

}  // namespace kx::pipeline
