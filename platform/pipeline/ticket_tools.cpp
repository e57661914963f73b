/*
 * Wraps the print ticket service so callers pass and receive tickets as UTF-8 strings. Each public
 * operation opens a Provider for the named printer and turns its input strings into memory streams
 * with StreamOf. It then calls the service, hands the returned message to Check, and reads the
 * result stream back with TextOf. Ticket bytes taken from a document part or a content go through
 * ReadAll, which throws as soon as the text would grow past kMaxTicketBytes. MergeJobTicket chains
 * these steps: it reads the sequence's ticket, merges the job ticket over it and returns the
 * result as buffer content.
 */
#include "ticket_tools.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kx/com_ptr.h"
#include "kx/driver_devmode.h"
#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "objbase.h"
#include "package_error.h"
#include "prntvpt.h"
#include "ticket_stream_factory.h"

namespace kx::pipeline {
namespace {

// An open provider for the printer, closed on every path.
class Provider {
 public:
  explicit Provider(const std::string& printerName) {
    const std::u16string name = Utf8ToUtf16(printerName);
    // Asks for version 1 of the schema. When this throws, the object was never built, so the
    // destructor does not run on the null handle.
    const HRESULT hr = PTOpenProvider(name.c_str(), 1, &handle_);
    if (FAILED(hr)) xps::ThrowPackageError(hr, "the print ticket service refused " + printerName);
  }
  ~Provider() { PTCloseProvider(handle_); }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  HPTPROVIDER Get() const { return handle_; }

 private:
  HPTPROVIDER handle_ = nullptr;
};

ComPtr<IStream> StreamOf(const std::string& text) {
  ComPtr<IStream> stream;
  // The HGLOBAL is allocated here and freed with the stream.
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf());
  // An empty text writes nothing: callers use the empty stream to receive the service's output.
  if (SUCCEEDED(hr) && !text.empty())
    hr = stream->Write(text.data(), static_cast<ULONG>(text.size()), nullptr);
  LARGE_INTEGER start{};
  // Rewinds so the service reads the ticket from its first byte; without this it would start at
  // the end and find nothing.
  if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) xps::ThrowPackageError(hr, "out of memory for a print ticket");
  return stream;
}

std::string TextOf(IStream* stream) {
  LARGE_INTEGER start{};
  // Rewinds first because the position may sit at the end of what the service wrote.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  std::string text;
  char buffer[65536];
  ULONG read = 0;
  // Stops on a failed read or on a read of zero bytes.
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
    text.append(buffer, read);
  return text;
}

// Throws the service's failure with its own words.
void Check(HRESULT hr, BSTR message, const std::string& what) {
  // Takes ownership before the success test, so the message is freed on both paths; callers must
  // pass every message here.
  UniqueBstr owned(message);
  if (SUCCEEDED(hr)) return;
  std::string text = what;
  // An empty message leaves only the caller's wording.
  if (owned.Length()) text += ": " + Utf16ToUtf8(owned.View());
  xps::ThrowPackageError(hr, text);
}

// A ticket's text, refused as soon as it grows past the limit: never read whole first.
void AppendTicketBytes(std::string& text, const void* bytes, std::size_t count) {
  // Compares against the room left instead of adding, so nothing can wrap around. Example: with 10
  // bytes of room left and a 65536-byte chunk, 65536 > 10 and the read stops with an error before
  // anything is appended.
  if (count > kMaxTicketBytes - std::min(text.size(), kMaxTicketBytes))
    xps::ThrowPackageError(xps::kPartTooLarge, "larger than 16 MiB, too large for a print ticket");
  text.append(static_cast<const char*>(bytes), count);
}

std::string ReadAll(IPrintReadStream* stream) {
  std::string text;
  char buffer[65536];
  for (;;) {
    ULONG read = 0;
    BOOL endOfFile = FALSE;
    const HRESULT hr = stream->ReadBytes(buffer, sizeof buffer, &read, &endOfFile);
    if (FAILED(hr)) xps::ThrowPackageError(hr, "the document's print ticket cannot be read");
    // Appends before testing for the end, because the last read may bring bytes together with
    // endOfFile.
    AppendTicketBytes(text, buffer, read);
    // A zero-byte read also ends the loop, so a stream that never sets endOfFile still finishes.
    if (read == 0 || endOfFile) return text;
  }
}

std::string ReadAll(const xps::PartContent& content) {
  std::string text;
  auto cursor = content.Open();
  std::uint8_t buffer[65536];
  while (const std::size_t read = cursor->Read(buffer)) AppendTicketBytes(text, buffer, read);
  return text;
}

std::string WideField(const WCHAR* text, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && text[length]) ++length;
  return Utf16ToUtf8(std::u16string_view(text, length));
}

}  // namespace

// LoadTicketFile checks the root element; the text is then read under the size limit.
std::string LoadTicketText(const std::string& path) { return ReadAll(*LoadTicketFile(path)); }

std::string MergeTickets(const std::string& base, const std::string& delta,
                         const std::string& printerName) {
  // Lives until the function returns or throws, so the provider is closed on both paths.
  Provider provider(printerName);
  auto result = StreamOf("");
  BSTR message = nullptr;
  // The temporary input streams last until the end of this full expression, which covers the call.
  const HRESULT hr =
      PTMergeAndValidatePrintTicket(provider.Get(), StreamOf(base).Get(), StreamOf(delta).Get(),
                                    kPTJobScope, result.Get(), &message);
  Check(hr, message, "the tickets cannot be merged");
  return TextOf(result.Get());
}

std::string CapabilitiesFor(const std::string& ticket, const std::string& printerName) {
  Provider provider(printerName);
  auto result = StreamOf("");
  BSTR message = nullptr;
  const HRESULT hr =
      PTGetPrintCapabilities(provider.Get(), StreamOf(ticket).Get(), result.Get(), &message);
  Check(hr, message, "no print capabilities for the ticket");
  return TextOf(result.Get());
}

std::string DevModeText(const std::string& ticket, const std::string& printerName) {
  Provider provider(printerName);
  ULONG size = 0;
  PDEVMODEW devmode = nullptr;
  BSTR message = nullptr;
  const HRESULT hr =
      PTConvertPrintTicketToDevMode(provider.Get(), StreamOf(ticket).Get(), kUserDefaultDevmode,
                                    kPTJobScope, &size, &devmode, &message);
  // Checked before ownership is taken, so the release below only ever sees a converted DEVMODE.
  Check(hr, message, "the ticket cannot be converted to a DEVMODE");
  // From here PTReleaseMemory frees the DEVMODE on every path, including a throw while the text is
  // built.
  std::unique_ptr<DEVMODEW, HRESULT (*)(PVOID)> owned(devmode, PTReleaseMemory);
  std::string text;
  // Each field becomes one "name value" line, such as "dmCopies 2".
  auto line = [&text](const char* name, const std::string& value) {
    text.append(name).append(" ").append(value).append("\n");
  };
  // Widens every field to long long, so signed short and unsigned DWORD fields alike print as
  // plain decimals.
  auto number = [&line](const char* name, long long value) { line(name, std::to_string(value)); };
  line("dmDeviceName", WideField(devmode->dmDeviceName, CCHDEVICENAME));
  number("dmSpecVersion", devmode->dmSpecVersion);
  number("dmDriverVersion", devmode->dmDriverVersion);
  number("dmSize", devmode->dmSize);
  number("dmDriverExtra", devmode->dmDriverExtra);
  number("dmFields", devmode->dmFields);
  number("dmOrientation", devmode->dmOrientation);
  number("dmPaperSize", devmode->dmPaperSize);
  number("dmPaperLength", devmode->dmPaperLength);
  number("dmPaperWidth", devmode->dmPaperWidth);
  number("dmScale", devmode->dmScale);
  number("dmCopies", devmode->dmCopies);
  number("dmDefaultSource", devmode->dmDefaultSource);
  number("dmPrintQuality", devmode->dmPrintQuality);
  number("dmColor", devmode->dmColor);
  number("dmDuplex", devmode->dmDuplex);
  number("dmYResolution", devmode->dmYResolution);
  number("dmTTOption", devmode->dmTTOption);
  number("dmCollate", devmode->dmCollate);
  line("dmFormName", WideField(devmode->dmFormName, CCHFORMNAME));
  number("dmNup", devmode->dmNup);
  number("dmMediaType", devmode->dmMediaType);
  return text;
}

xps::ContentPtr MergeJobTicket(IPartPrintTicket* documentTicket, const xps::ContentPtr& jobTicket,
                               const std::string& printerName) {
  ComPtr<IPrintReadStream> stream;
  const HRESULT hr = documentTicket->GetStream(stream.ReleaseAndGetAddressOf());
  if (FAILED(hr)) xps::ThrowPackageError(hr, "the document's print ticket cannot be read");
  // Both tickets are read under the size limit and merged at job scope, with the job ticket's
  // settings winning.
  const std::string merged = MergeTickets(ReadAll(stream.Get()), ReadAll(*jobTicket), printerName);
  return xps::MakeBufferContent(std::vector<std::uint8_t>(merged.begin(), merged.end()));
}

// Read under the same size limit as file and part tickets.
std::string TicketContentText(const xps::PartContent& content) { return ReadAll(content); }

}  // namespace kx::pipeline
