// ConnectStreams: a filter's reader and writer, from the pipeline's communicator.
#pragma once

#include "filterpipeline.h"
#include "kx/com_ptr.h"

namespace kx {

// Requests the reader and writer and asks them for the interfaces the filter works with. The
// communicator's references are adopted, so they are released. A stream of another kind leaves
// both empty, asks the pipeline to shut down (when there is a manager control) and gives E_FAIL.
template <class Reader, class Writer>
HRESULT ConnectStreams(IInterFilterCommunicator* communicator,
                       IPrintPipelineManagerControl* managerControl, ComPtr<Reader>* reader,
                       ComPtr<Writer>* writer) {
  reader->Reset();
  writer->Reset();
  if (!communicator) return E_PENDING;
  void* rawReader = nullptr;
  void* rawWriter = nullptr;
  HRESULT hr = communicator->RequestReader(&rawReader);
  if (SUCCEEDED(hr)) hr = communicator->RequestWriter(&rawWriter);
  auto givenReader = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(rawReader));
  auto givenWriter = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(rawWriter));
  if (FAILED(hr)) return hr;
  if (!givenReader || !givenWriter || FAILED(givenReader.As(*reader)) ||
      FAILED(givenWriter.As(*writer))) {
    reader->Reset();
    writer->Reset();
    if (managerControl) managerControl->RequestShutdown(E_FAIL, nullptr);
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace kx
