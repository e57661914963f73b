/*
 * Forwards each GetXpsPart to the inner provider and, when a named part comes back, stores its
 * name under the mutex, so LastPart can read it while parts are still being handed out.
 */
#include "tracked_provider.h"

#include "package_part.h"

namespace kx::pipeline {

HRESULT TrackedProvider::GetXpsPart(IUnknown** part) {
  const HRESULT hr = inner_->GetXpsPart(part);
  if (SUCCEEDED(hr) && part && *part) {
    std::string name = xps::NameOfPart(*part);
    if (name.empty()) return hr;  // the XPS document has none
    std::lock_guard lock(mutex_);
    last_ = std::move(name);
  }
  return hr;
}

std::string TrackedProvider::LastPart() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace kx::pipeline
