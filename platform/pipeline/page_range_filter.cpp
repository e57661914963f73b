/*
 * Filters the inner provider's parts by page number. A document part is held until one of its
 * pages is kept, then handed out with that page waiting in next_ for the following call. End
 * finishes the input, and fails when no page was kept.
 */
#include "page_range_filter.h"

namespace kx::pipeline {
namespace {

template <class Interface>
bool Is(IUnknown* part) {
  ComPtr<Interface> typed;
  return SUCCEEDED(ComPtr<IUnknown>(part).As(typed));
}

}  // namespace

HRESULT PageRangeFilter::GetXpsPart(IUnknown** part) {
  if (!part) return E_POINTER;
  *part = nullptr;
  if (next_) {
    *part = next_.Detach();
    return S_OK;
  }
  while (!ended_) {
    ComPtr<IUnknown> read;
    const HRESULT hr = inner_->GetXpsPart(read.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (!read) return End(part);
    if (Is<IFixedDocument>(read.Get())) {
      // A held document none of whose pages was kept is overwritten here, so it is left out.
      document_ = std::move(read);
      continue;
    }
    if (Is<IFixedPage>(read.Get())) {
      ++page_;
      if (!ranges_.Contains(page_)) {
        // With ranges 1-3, page 4 ends the reading, as no later page can be kept.
        if (ranges_.After(page_)) return End(part);
        continue;
      }
      ++kept_;
      if (document_) {
        next_ = std::move(read);
        *part = document_.Detach();
        return S_OK;
      }
    }
    *part = read.Detach();
    return S_OK;
  }
  // Reached only after End, so later calls answer S_OK with a null part, even after End failed.
  return S_OK;
}

HRESULT PageRangeFilter::End(IUnknown** part) {
  ended_ = true;
  *part = nullptr;
  if (kept_ > 0) return S_OK;
  const HRESULT hr = E_INVALIDARG;
  if (log_)
    log_->Report(hr, "no page of the document is in the page ranges " + ranges_.Text() +
                         " (it has " + std::to_string(page_) + (page_ == 1 ? " page)" : " pages)"));
  return hr;
}

}  // namespace kx::pipeline
