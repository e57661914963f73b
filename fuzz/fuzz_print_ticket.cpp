// The print ticket service on arbitrary tickets: parsed, merged both ways with the device's
// default ticket and validated, its capabilities computed, converted to a DEVMODE.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_input.h"
#include "prntvpt.h"

namespace {

// Set once in LLVMFuzzerInitialize and shared by every input.
HPTPROVIDER provider = nullptr;
std::string defaults;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The last argument 0 keeps a KX_DRIVER_DIR already set in the environment.
  setenv("KX_DRIVER_DIR", KX_FUZZ_DRIVER_DIR, 0);
  kx::fuzz::EnterApartment();
  std::ifstream file(KX_FUZZ_DRIVER_DIR "/default_ticket.xml", std::ios::binary);
  // A missing default ticket leaves defaults empty rather than stopping the fuzzer.
  defaults.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Without a provider no input can be tried, so initialisation aborts.
  if (FAILED(PTOpenProvider(u"Kexley Inkjet", 1, &provider))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(defaults.data());
  // The last byte picks the scope from 0 to 2, a last byte of 7 giving 1; empty input uses job
  // scope. The byte stays part of the ticket as well.
  const EPrintTicketScope scope =
      size ? static_cast<EPrintTicketScope>(data[size - 1] % 3) : kPTJobScope;
  // The first pass merges the input as a delta onto the defaults, the second the defaults onto the
  // input as base; the streams made inside the call live until it returns.
  for (bool deltaIsInput : {true, false}) {
    auto result = kx::fuzz::StreamOf(nullptr, 0);
    BSTR message = nullptr;
    PTMergeAndValidatePrintTicket(
        provider,
        (deltaIsInput ? kx::fuzz::StreamOf(base, defaults.size()) : kx::fuzz::StreamOf(data, size))
            .Get(),
        (deltaIsInput ? kx::fuzz::StreamOf(data, size) : kx::fuzz::StreamOf(base, defaults.size()))
            .Get(),
        scope, result.Get(), &message);
    // The message is freed on every pass, whatever the merge returned.
    SysFreeString(message);
  }
  {
    auto result = kx::fuzz::StreamOf(nullptr, 0);
    BSTR message = nullptr;
    PTGetPrintCapabilities(provider, kx::fuzz::StreamOf(data, size).Get(), result.Get(), &message);
    SysFreeString(message);
  }
  ULONG devmodeSize = 0;
  PDEVMODEW devmode = nullptr;
  BSTR message = nullptr;
  // The DEVMODE is released only when the conversion succeeded.
  if (SUCCEEDED(PTConvertPrintTicketToDevMode(provider, kx::fuzz::StreamOf(data, size).Get(),
                                              kUserDefaultDevmode, scope, &devmodeSize, &devmode,
                                              &message)))
    PTReleaseMemory(devmode);
  SysFreeString(message);
  return 0;
}
