// The XPS package reader on arbitrary archives: every part handed out and every content read
// (pages, their resources and tickets), then the parts written again by the package writer.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz_input.h"
#include "package_reader.h"
#include "package_writer.h"
#include "part_pump.h"

using kx::ComPtr;

namespace {

// Reads the part's stream to its end in 64 KiB chunks and throws the bytes away; a null part, one
// that is not an IPartBase, or one whose stream cannot be had is skipped. The loop ends only on a
// failed read or a read that returns no bytes.
void ReadWhole(IUnknown* part) {
  ComPtr<IPartBase> base;
  ComPtr<IPrintReadStream> stream;
  if (!part || FAILED(ComPtr<IUnknown>(part).As(base)) ||
      FAILED(base->GetStream(stream.ReleaseAndGetAddressOf())))
    return;
  char buffer[65536];
  for (;;) {
    ULONG read = 0;
    BOOL end = FALSE;
    if (FAILED(stream->ReadBytes(buffer, sizeof buffer, &read, &end)) || read == 0) return;
  }
}

// Only parts that are fixed pages get past the As; for those, the page's print ticket and every
// resource the page's part iterator yields are read whole.
void ReadPageParts(IUnknown* part) {
  ComPtr<IFixedPage> page;
  if (FAILED(ComPtr<IUnknown>(part).As(page))) return;
  ComPtr<IPartPrintTicket> ticket;
  if (SUCCEEDED(page->GetPrintTicket(ticket.ReleaseAndGetAddressOf())) && ticket)
    ReadWhole(ticket.Get());
  ComPtr<IXpsPartIterator> resources;
  if (FAILED(page->GetXpsPartIterator(resources.ReleaseAndGetAddressOf()))) return;
  for (resources->Reset(); !resources->IsDone(); resources->Next()) {
    // uri starts null on each pass, so the SysFreeString below frees only what Current handed out,
    // whether or not it succeeded.
    BSTR uri = nullptr;
    ComPtr<IUnknown> resource;
    if (SUCCEEDED(resources->Current(&uri, resource.ReleaseAndGetAddressOf())))
      ReadWhole(resource.Get());
    SysFreeString(uri);
  }
}

// The paths carry the process id, so fuzzing processes running side by side do not share files;
// both names are built once, and any suffix but "in" gives the output path.
const std::string& Scratch(const char* suffix) {
  static const std::string in = "/tmp/kxfuzz-" + std::to_string(getpid()) + "-in.xps";
  static const std::string out = "/tmp/kxfuzz-" + std::to_string(getpid()) + "-out.xps";
  return std::string(suffix) == "in" ? in : out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kx::fuzz::EnterApartment();
  const std::string& in = Scratch("in");
  // The reader opens a path, not a buffer, so the input is written to a file first; if the file
  // cannot be opened, the reader still runs on whatever the path holds.
  if (std::FILE* file = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  auto log = std::make_shared<kx::xps::ErrorLog>();
  kx::xps::ReaderOptions options;
  // A fuzz input is small; so is what it may inflate to.
  options.inflateBudget = {std::uint64_t{16} << 20, 64, std::uint64_t{64} << 20};
  try {
    auto reader = kx::xps::OpenPackageReader(in, log, options);
    auto writer = kx::xps::PackageWriter::Create(Scratch("out"), log);
    // Parts are pulled until GetXpsPart fails or hands out null; each is read, its page contents
    // are read, and then it is sent to the writer.
    for (;;) {
      ComPtr<IUnknown> part;
      if (FAILED(reader->GetXpsPart(part.ReleaseAndGetAddressOf())) || !part) break;
      ReadWhole(part.Get());
      ReadPageParts(part.Get());
      kx::xps::SendPart(writer.Get(), part.Get());
    }
    // A PackageError from opening, reading or writing ends this input early and is not a finding.
    writer->CloseSender();
  } catch (const kx::xps::PackageError&) {
  }
  // The output is removed after each input; the input file is simply overwritten by the next one.
  std::remove(Scratch("out").c_str());
  return 0;
}
