/*
 * Reads a print ticket file into memory and checks that its root is psf:PrintTicket. The factory
 * wraps that content, and GetStream makes a new read stream over it at each call.
 */
#include "ticket_stream_factory.h"

#include <fstream>
#include <iterator>

#include "kx/com_object.h"
#include "markup_reader.h"
#include "read_stream.h"
#include "xps_schema.h"

namespace kx::pipeline {
namespace {

class TicketStreamFactory final : public ComObject<IPrintReadStreamFactory> {
 public:
  explicit TicketStreamFactory(xps::ContentPtr ticket) : ticket_(std::move(ticket)) {}

  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    return HResultBoundary([&] { return xps::CreateReadStream(ticket_).CopyTo(stream); });
  }

 private:
  xps::ContentPtr ticket_;
};

}  // namespace

ComPtr<IPrintReadStreamFactory> CreateTicketStreamFactory(xps::ContentPtr ticket) {
  return ComPtr<IPrintReadStreamFactory>::Attach(new TicketStreamFactory(std::move(ticket)));
}

xps::ContentPtr LoadTicketFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) xps::ThrowPackageError(xps::kMissingPart, path + ": cannot be read");
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  // The loop also runs for a final short read: read fails, but gcount still holds the bytes read.
  while (file.read(reinterpret_cast<char*>(buffer), sizeof buffer) || file.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    // The size is checked after each 64 KiB chunk, so reading stops at most one chunk past
    // kMaxTicketBytes.
    if (bytes.size() > kMaxTicketBytes)
      xps::ThrowPackageError(xps::kPartTooLarge, path + ": too large for a print ticket");
  }
  xps::MarkupReader reader(std::string(bytes.begin(), bytes.end()), path);
  if (!reader.NextElement() || reader.LocalName() != "PrintTicket" ||
      reader.NamespaceUri() != xps::kPrintSchemaFrameworkNamespace)
    reader.Fail("not a print ticket (psf:PrintTicket)");
  // Every remaining element is read, so the whole file passes through the markup reader before it
  // is accepted.
  while (reader.NextElement()) {
  }
  return xps::MakeBufferContent(std::move(bytes));
}

}  // namespace kx::pipeline
