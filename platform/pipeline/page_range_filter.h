// PageRangeFilter: the job's feeding limited to page ranges. Hands out the parts of the
// package reader, leaving out the pages outside the ranges and the documents left without a
// page; it stops reading once no later page can be in a range. A part is held at most: a
// document until its first page in range. When no page at all is in the ranges the end of the
// input is an error, reported to the job's log, instead of an empty job.
#pragma once

#include <memory>

#include "filterpipeline.h"
#include "kx/com_object.h"
#include "kx/com_ptr.h"
#include "package_error.h"
#include "page_ranges.h"

namespace kx::pipeline {

class PageRangeFilter final : public ComObject<IXpsDocumentProvider> {
 public:
  PageRangeFilter(ComPtr<IXpsDocumentProvider> inner, PageRanges ranges,
                  std::shared_ptr<xps::ErrorLog> log)
      : inner_(std::move(inner)), ranges_(std::move(ranges)), log_(std::move(log)) {}

  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override;

 private:
  HRESULT End(IUnknown** part);

  ComPtr<IXpsDocumentProvider> inner_;
  PageRanges ranges_;
  std::shared_ptr<xps::ErrorLog> log_;
  ComPtr<IUnknown> document_;  // a document not handed out yet
  ComPtr<IUnknown> next_;      // a page to hand out after its document
  std::uint32_t page_ = 0;     // input pages read
  std::uint32_t kept_ = 0;
  bool ended_ = false;
};

}  // namespace kx::pipeline
