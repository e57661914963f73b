// The converter on arbitrary page markup, fed through its entry points as the rip filter feeds
// them (an element, its attributes from the last to the first, its children, its end), and the
// page rendered into bands that are thrown away. The input is the markup, optionally followed by
// "KXRS" and the bytes every font, colour profile and image fetch returns.
#include <libxml/parser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "converter_trace.h"
#include "kx/utf16.h"
#include "kxmaker.h"
#include "kxmaker_session.h"

extern "C" {
INT XPSStartElem(const char* name, void* context);
INT XPSReadAtt(const char* name, const void* value, void* context);
INT XPSEndElem(const char* name, void* context);
INT XPSEndCurElem(void* context);
void XpsSetConvResAPI(void* context, IFixedPage* page, GetXPSFontDataFn font, GetXPSICCDataFn icc,
                      GetXPSImageDataFn image, void* unused1, void* unused2);
void XpsSetPageDevice(void* context, BYTE pageSetUp, INT copies, INT mediaWidth, INT mediaHeight,
                      INT originX, INT originY, INT areaWidth, INT areaHeight, INT resolutionX,
                      INT resolutionY, INT rotationCode, INT reserved1, INT reserved2, INT scale,
                      INT areaHeight2, INT areaHeight3, INT planesCode, INT outputPlanes,
                      INT bitsPerPixel);
}

namespace {

constexpr std::string_view kResourceMark = "KXRS";

std::string_view gResource;  // what every fetch returns this run

BOOL FetchResource(KxAllocate allocate, KxRelease, IFixedPage*, const char* uri, void*, void*,
                   BYTE** buffer, DWORD* size) {
  *buffer = nullptr;
  *size = 0;
  if (!uri || gResource.empty()) return FALSE;
  auto* bytes = static_cast<BYTE*>(allocate(static_cast<DWORD>(gResource.size())));
  if (!bytes) return FALSE;
  std::memcpy(bytes, gResource.data(), gResource.size());
  *buffer = bytes;
  *size = static_cast<DWORD>(gResource.size());
  return TRUE;
}

// Images get the same bytes, taken as an image record.
BOOL FetchImage(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                void* unused1, void* unused2, BYTE** buffer) {
  DWORD size = 0;
  return FetchResource(allocate, release, page, uri, unused1, unused2, buffer, &size);
}

// The page sink: a raster of the size asked for, its rows discarded.
int Begin(KxConverterContext*, const KxPageRequest* request, KxRasterFormat* format) {
  const uint32_t channels = request->planesCode == 1 ? 1 : request->planesCode == 4 ? 4 : 3;
  const auto width =
      static_cast<uint32_t>(int64_t{request->mediaWidth} * request->resolutionX / 25400);
  const auto height =
      static_cast<uint32_t>(int64_t{request->mediaHeight} * request->resolutionY / 25400);
  *format = {width, height, channels, width * channels};
  return 1;
}
int Write(KxConverterContext*, const uint8_t*, uint32_t) { return 1; }
int End(KxConverterContext*) { return 1; }
int Cancelled(KxConverterContext*) { return 0; }
constexpr KxPageSink kSink = {Begin, Write, End, Cancelled};

// Names and values as 8-bit text: characters past 255 make the text empty.
std::string EightBit(const xmlChar* utf8) {
  if (!utf8) return {};
  const std::u16string wide = kx::Utf8ToUtf16(reinterpret_cast<const char*>(utf8));
  std::string out;
  for (char16_t c : wide) {
    if (c > 0xFF) return {};
    out += static_cast<char>(c);
  }
  return out;
}

struct Feed {
  KxConverterContext* context;
  std::string current;
  bool open = false;
  bool failed = false;
};

void Start(void* user, const xmlChar* name, const xmlChar** atts) {
  auto* feed = static_cast<Feed*>(user);
  if (feed->failed) return;
  feed->current = EightBit(name);
  if (!XPSStartElem(feed->current.c_str(), feed->context)) {
    feed->failed = true;
    return;
  }
  feed->open = true;
  int count = 0;
  while (atts && atts[count]) count += 2;
  for (int i = count - 2; i >= 0 && !feed->failed; i -= 2) {
    const std::string attr = EightBit(atts[i]);
    INT ok = 0;
    if (attr == "UnicodeString") {
      const std::u16string value =
          kx::Utf8ToUtf16(atts[i + 1] ? reinterpret_cast<const char*>(atts[i + 1]) : "");
      ok = XPSReadAtt(attr.c_str(), value.c_str(), feed->context);
    } else {
      ok = XPSReadAtt(attr.c_str(), EightBit(atts[i + 1]).c_str(), feed->context);
    }
    feed->failed = !ok;
  }
}

void EndElement(void* user, const xmlChar* name) {
  auto* feed = static_cast<Feed*>(user);
  if (feed->failed) return;
  const std::string element = EightBit(name);
  const INT ok = element == feed->current && feed->open
                     ? XPSEndCurElem(feed->context)
                     : XPSEndElem(element.c_str(), feed->context);
  feed->open = false;
  feed->failed = !ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kx::maker::SetTraceSink([](std::string_view) {});  // the converter's trace stays quiet
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t mark = input.rfind(kResourceMark);
  const std::string_view markup = input.substr(0, mark);
  gResource = mark == std::string_view::npos ? std::string_view()
                                             : input.substr(mark + kResourceMark.size());

  KxConverterContext context{kKxConverterContextMagic, sizeof(KxConverterContext), &kSink, nullptr,
                             nullptr};
  XpsSetConvResAPI(&context, nullptr, &FetchResource, &FetchResource, &FetchImage, nullptr,
                   nullptr);
  // A small page device (Letter at 24 dpi), gray, colour or CMYK by the input's length.
  const int planes[] = {1, 3, 4};
  XpsSetPageDevice(&context, 1, 1, 215900, 279400, 0, 0, 215900, 279400, 24, 24, 2, 0, 4, 100,
                   279400, 279400, planes[size % 3], planes[size % 3], 8);

  Feed feed{&context};
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.startElement = &Start;
  handler.endElement = &EndElement;
  handler.initialized = 1;  // SAX1: qualified names, namespace declarations among the attributes
  if (xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, &feed, nullptr, 0, nullptr)) {
    xmlCtxtUseOptions(parser, XML_PARSE_NONET);
    xmlParseChunk(parser, markup.data(), static_cast<int>(markup.size()), 1);
    xmlFreeParserCtxt(parser);
  }
  // The next page of the context drops what is left of this one; the job's state goes now.
  XpsSetConvResAPI(&context, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (context.releaseJobState) context.releaseJobState(context.jobState);
  return 0;
}
