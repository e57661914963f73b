// The feature record readers on arbitrary tickets and capabilities, as the filters read them.
#include "binding_settings.h"
#include "cxd_exception.h"
#include "duplex_settings.h"
#include "fuzz_input.h"
#include "input_bin_settings.h"
#include "job_info_settings.h"
#include "load_dom_from_stream.h"
#include "media_size_settings.h"
#include "mirror_settings.h"
#include "nup_settings.h"
#include "poster_settings.h"
#include "print_schema.h"
#include "resolution_settings.h"

using namespace kx;

namespace {

// Reads one record from a fresh one.
template <class Record>
void Read(HRESULT (*read)(const PrintTicketDocument&, Record*), const PrintTicketDocument& from) {
  Record record;
  read(from, &record);
}

void ReadTicket(IXMLDOMDocument2* dom) {
  const PrintTicketDocument ticket(TicketRoot::PrintTicket, kPrivateKeywordsNamespace, dom);
  Read(ReadBinding, ticket);
  Read(ReadDuplex, ticket);
  Read(ReadInputBin, ticket);
  Read(ReadJobInfo, ticket);
  Read(ReadMediaSize, ticket);
  Read(ReadMirror, ticket);
  Read(ReadNUp, ticket);
  Read(ReadPoster, ticket);
  Read(ReadResolution, ticket);
}

void ReadCapabilities(IXMLDOMDocument2* dom) {
  Read(ReadImageableArea,
       PrintTicketDocument(TicketRoot::PrintCapabilities, kPrivateKeywordsNamespace, dom));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterApartment();
  ComPtr<IXMLDOMDocument2> dom;
  if (FAILED(LoadDomFromStream(fuzz::StreamOf(data, size).Get(), dom.ReleaseAndGetAddressOf())))
    return 0;
  // A document of the other kind is refused by the constructor (CXDException), as the filters
  // expect; what is read from one of the right kind must not fail otherwise.
  for (auto read : {ReadTicket, ReadCapabilities}) {
    try {
      read(dom.Get());
    } catch (const CXDException&) {
    }
  }
  return 0;
}
