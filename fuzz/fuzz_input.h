// What the fuzz targets share: the COM apartment they run in and their input as a stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kx/com_ptr.h"
#include "objbase.h"

namespace kx::fuzz {

// Enters a COM apartment for the fuzzing thread once.
inline void EnterApartment() {
  static const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)entered;
}

// The input in a memory stream, positioned at its start.
inline ComPtr<IStream> StreamOf(const std::uint8_t* data, std::size_t size) {
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()))) return {};
  if (size) stream->Write(data, static_cast<ULONG>(size), nullptr);
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

}  // namespace kx::fuzz
