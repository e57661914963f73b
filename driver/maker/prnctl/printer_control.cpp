// kxprnctl.so ("KXPRNCTL.DLL"): the six entry points the rip filter binds.
#include <cstring>

#include "kxmaker.h"
#include "print_job.h"

using kx::maker::Conversion;
using kx::maker::PrintJob;

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

// Only the "driverout" mode is known: printer data back through the write callback.
KX_EXPORT void* PrnCtrlOpen(const char* mode, DWORD /*flags*/, const WCHAR* encoderPath,
                            KxWriteCallback write, void* context, const BYTE* jobDescription,
                            KxCancelCallback cancel) {
  // Only "driverout" mode with a job description opens a job; the other checks are left to
  // PrintJob::Open.
  if (!mode || std::strcmp(mode, "driverout") != 0 || !jobDescription) return nullptr;
  return PrintJob::Open(encoderPath, write, context, cancel);
}

KX_EXPORT void DevModeSet(const DEVMODEW* devmode, DWORD size, void* job) {
  // BeginPage reads these settings on every page, so a later call applies from the next page on.
  if (job) static_cast<PrintJob*>(job)->SetDevMode(devmode, size);
}

KX_EXPORT void* PrnCtrlXPS2SPDLOpen(KxCancelCallback cancel, void* job) {
  return job ? static_cast<PrintJob*>(job)->OpenConversion(cancel) : nullptr;
}

KX_EXPORT void* GetConvCntFromSPDLCnt(void* conversion) {
  // The context is the conversion's first member, which is how the sink functions find the
  // conversion again.
  return conversion ? &static_cast<Conversion*>(conversion)->context : nullptr;
}

KX_EXPORT void PrnCtrlXPS2SPDLClose(void* handle) {
  auto* conversion = static_cast<Conversion*>(handle);
  if (!conversion) return;
  if (conversion->job) conversion->job->CloseConversion(conversion);
  // The converter's job state is released whether or not the job still exists, before the
  // conversion is freed.
  if (conversion->context.releaseJobState)
    conversion->context.releaseJobState(conversion->context.jobState);
  delete conversion;
}

// Conversions still open are detached by the job's destructor, not freed.
KX_EXPORT void PrnCtrlClose(void* job) { delete static_cast<PrintJob*>(job); }
