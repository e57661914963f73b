// A fake "KXPRNCTL.DLL": records its calls and writes the bytes the test scripted.
#include <string>

#include "fake_maker.h"
#include "kx/utf16.h"
#include "wingdi.h"

// C linkage and default visibility export each entry point under its plain name.
#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using kx::test::TheFakeMaker;

// Holds the write callback and context from PrnCtrlOpen. Write uses them for every scripted chunk,
// so PrnCtrlOpen must run before DevModeSet or PrnCtrlClose.
struct Job {
  KxWriteCallback write;
  void* context;
};
// Only these objects' addresses matter: each is the handle one call returns and the next call
// checks.
Job theJob;
int theConversion;
int theContext;

// Reads little-endian UTF-16 units from offset up to the first zero unit. The description must
// hold that terminator. For example, bytes 41 00 00 00 give "A".
std::string Name(const BYTE* description, DWORD offset) {
  std::u16string name;
  for (DWORD i = offset; description[i] || description[i + 1]; i += 2)
    name.push_back(static_cast<char16_t>(description[i] | description[i + 1] << 8));
  return kx::Utf16ToUtf8(name);
}

DWORD UInt32(const BYTE* description, DWORD offset) {
  // The top byte is widened to DWORD before the 24-bit shift, so it cannot shift into the sign bit
  // of an int.
  return description[offset] | description[offset + 1] << 8 | description[offset + 2] << 16 |
         static_cast<DWORD>(description[offset + 3]) << 24;
}

// Hands each chunk to the job's callback in order and records every HRESULT, so writeResults lines
// up with the scripted chunks.
void Write(const std::vector<std::string>& chunks) {
  for (const std::string& chunk : chunks)
    TheFakeMaker().writeResults.push_back(theJob.write(reinterpret_cast<const BYTE*>(chunk.data()),
                                                       static_cast<DWORD>(chunk.size()),
                                                       theJob.context));
}

}  // namespace

KX_EXPORT void* PrnCtrlOpen(const char* mode, DWORD, const WCHAR* encoderPath,
                            KxWriteCallback write, void* context, const BYTE* description,
                            KxCancelCallback cancel) {
  // The flag starts TRUE, so the log's "cancel=answer/flag" shows whether the callback cleared it.
  BOOL cancelled = TRUE;
  const INT answer = cancel(&cancelled);
  // "size=" is the 32-bit value at offset 0 of the description.
  TheFakeMaker().log.push_back(
      std::string("open ") + mode + " encoder=" + kx::Utf16ToUtf8(encoderPath) +
      " printer=" + Name(description, kKxJobDescriptionPrinterName) +
      " document=" + Name(description, kKxJobDescriptionDocumentName) +
      " job=" + std::to_string(UInt32(description, kKxJobDescriptionJobId)) +
      " size=" + std::to_string(UInt32(description, 0)) + " cancel=" + std::to_string(answer) +
      "/" + std::to_string(cancelled));
  theJob = {write, context};
  return &theJob;
}

KX_EXPORT void DevModeSet(const DEVMODEW* devmode, DWORD size, void* job) {
  // The size handed over is the DEVMODE's own: its public part and the driver's extra bytes.
  const bool whole =
      devmode && size == static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
  // "(size differs)" also covers a null devmode. "(no job)" marks a handle other than the one
  // PrnCtrlOpen returned.
  TheFakeMaker().log.push_back(std::string("devmode") + (whole ? "" : " (size differs)") +
                               (job == &theJob ? "" : " (no job)"));
  Write(TheFakeMaker().writesPerPage);
}

// Only the handle from PrnCtrlOpen yields the conversion handle; any other handle gets null.
KX_EXPORT void* PrnCtrlXPS2SPDLOpen(KxCancelCallback, void* job) {
  TheFakeMaker().log.push_back("conversion open");
  return job == &theJob ? &theConversion : nullptr;
}

// Likewise, only the conversion handle yields the context handle.
KX_EXPORT void* GetConvCntFromSPDLCnt(void* conversion) {
  TheFakeMaker().log.push_back("context");
  return conversion == &theConversion ? &theContext : nullptr;
}

KX_EXPORT void PrnCtrlXPS2SPDLClose(void*) { TheFakeMaker().log.push_back("conversion close"); }

KX_EXPORT void PrnCtrlClose(void*) {
  // The closing chunks are written before "close" is logged.
  Write(TheFakeMaker().writesAtClose);
  TheFakeMaker().log.push_back("close");
}
