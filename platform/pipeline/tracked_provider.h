// TrackedProvider: hands out the parts of another IXpsDocumentProvider and remembers the name of
// the last one, so a filter that fails can be reported with the part it was working on.
#pragma once

#include <mutex>
#include <string>

#include "filterpipeline.h"
#include "kx/com_object.h"
#include "kx/com_ptr.h"

namespace kx::pipeline {

class TrackedProvider final : public ComObject<IXpsDocumentProvider> {
 public:
  explicit TrackedProvider(ComPtr<IXpsDocumentProvider> inner) : inner_(std::move(inner)) {}

  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override;

  // The name of the last part handed out; empty before the first.
  std::string LastPart() const;

 private:
  ComPtr<IXpsDocumentProvider> inner_;
  mutable std::mutex mutex_;
  std::string last_;
};

}  // namespace kx::pipeline
