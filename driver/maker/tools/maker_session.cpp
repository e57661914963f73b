/*
 * Carries one print job through the maker's converter. Open loads the two libraries, binds their
 * entry points and opens a job whose write callback ends in Take. FeedPage hands each page's
 * DEVMODE, resource functions, page device and markup to the converter, and Close ends the job and
 * reports whether all printer data arrived whole. MarkupFeed turns a libxml2 SAX parse into the
 * converter's start, attribute and end calls, and parses remote resource dictionaries in turn.
 * Take splits the converter's output into records: type-0 payload goes to the Output callback and
 * type-1 payloads are collected as paths. Open must come before FeedPage, and write failures are
 * latched in flags that FeedPage and Close report.
 */
#include "maker_session.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "kx/driver_devmode.h"
#include "kx/utf16.h"
#include "winbase.h"
#include "wingdi.h"

namespace kx::maker {

// One SAX parse of a page or of a remote dictionary into the converter.
class MarkupFeed {
 public:
  // The session supplies the converter entry points and context. When package is null, remote
  // dictionaries are not followed.
  MarkupFeed(MakerSession* session, const XpsPages* package, std::string partName)
      : s_(session), package_(package), part_(std::move(partName)) {}

  // The whole markup goes in as one terminating chunk, so every callback runs inside xmlParseChunk
  // while ctxt_ is set, which Stop relies on.
  bool Parse(const std::string& markup, std::string* error) {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = &MarkupFeed::Start;
    handler.endElement = &MarkupFeed::End;
    handler.initialized = 1;  // SAX1 callbacks: qualified names, xmlns among the attributes
    ctxt_ = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, part_.c_str());
    if (!ctxt_) return *error = "cannot make an XML parser", false;
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network.
    xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET);
    const int status =
        xmlParseChunk(ctxt_, markup.data(), static_cast<int>(markup.size()), /*terminate=*/1);
    // Read before the context is freed below.
    const bool wellFormed = ctxt_->wellFormed;
    xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
    // A stop from a callback also makes the parse fail, so the recorded reason is reported ahead
    // of the generic well-formedness message.
    if (!failure_.empty()) return *error = part_ + ": " + failure_, false;
    if (status != 0 || !wellFormed)
      return *error = part_ + ": the markup is not well-formed", false;
    return true;
  }

 private:
  // Characters below 256 become their byte; a text with any other becomes empty.
  static std::string EightBit(const char* utf8) {
    if (!utf8) return {};
    const std::string_view text(utf8);
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
      return std::string(text);  // ASCII is its own 8-bit text
    // Example: "é" (bytes C3 A9) becomes U+00E9 and then the single byte E9. "€" is U+20AC, above
    // 0xFF, so the whole text becomes empty.
    const std::u16string wide = Utf8ToUtf16(text);
    std::string out;
    out.reserve(wide.size());
    for (char16_t c : wide) {
      if (c > 0xFF) return {};
      out += static_cast<char>(c);
    }
    return out;
  }

  // Only the first reason is kept. Both callbacks check failure_ and return at once, so nothing
  // more reaches the converter after a stop.
  void Stop(const std::string& what) {
    if (failure_.empty()) failure_ = what;
    xmlStopParser(ctxt_);
  }

  // Reports the element to the converter, marks it as the one just opened, then reports its
  // attributes. A refusal at any step stops the parse.
  static void Start(void* user, const xmlChar* name, const xmlChar** atts) {
    auto* feed = static_cast<MarkupFeed*>(user);
    MakerSession* s = feed->s_;
    if (!feed->failure_.empty()) return;
    const std::string element = EightBit(reinterpret_cast<const char*>(name));
    feed->current_ = element;
    if (!s->start_(element.c_str(), s->context_))
      return feed->Stop("the converter refused " + element);
    feed->open_ = true;
    // Attributes are gathered in document order and handed over last to first.
    std::vector<std::pair<const char*, const char*>> list;
    for (int i = 0; atts && atts[i]; i += 2)
      list.emplace_back(reinterpret_cast<const char*>(atts[i]),
                        reinterpret_cast<const char*>(atts[i + 1]));
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const std::string attr = EightBit(it->first);
      INT ok = 0;
      // UnicodeString goes as UTF-16 so characters above 0xFF survive. Every other name and value
      // goes as 8-bit text.
      if (attr == "UnicodeString") {
        const std::u16string value = Utf8ToUtf16(it->second ? it->second : "");
        ok = s->attribute_(attr.c_str(), value.c_str(), s->context_);
      } else {
        const std::string value = EightBit(it->second);
        ok = s->attribute_(attr.c_str(), value.c_str(), s->context_);
      }
      if (!ok) return feed->Stop("the converter refused " + element + "/@" + attr);
      // The Source is kept as written in UTF-8, not in its 8-bit form. It is followed only when
      // the element ends, so the converter sees the dictionary's own end before the remote
      // content.
      if (element == "ResourceDictionary" && attr == "Source") {
        feed->sourceSeen_ = true;
        feed->source_ = it->second ? it->second : "";
      }
    }
  }

  static void End(void* user, const xmlChar* name) {
    auto* feed = static_cast<MarkupFeed*>(user);
    MakerSession* s = feed->s_;
    if (!feed->failure_.empty()) return;
    const std::string element = EightBit(reinterpret_cast<const char*>(name));
    // Example: for <Path/> the end matches current_ with open_ still set, so endCurrent_ runs. For
    // <Canvas><Path/></Canvas>, open_ was cleared when Path ended, so Canvas goes through end_ by
    // name.
    const INT ok = element == feed->current_ && feed->open_ ? s->endCurrent_(s->context_)
                                                            : s->end_(element.c_str(), s->context_);
    // Any end clears open_, so only an element with no child elements reaches endCurrent_.
    feed->open_ = false;
    if (!ok) return feed->Stop("the converter failed at the end of " + element);
    // The remote part is parsed by a fresh feed with its own parser context and the same package.
    // That feed follows its own Source attributes too, and its errors are dropped.
    if (feed->sourceSeen_ && element == "ResourceDictionary") {
      feed->sourceSeen_ = false;
      std::string markup, ignored;
      const std::string part = XpsPages::Resolve(feed->part_, feed->source_);
      // As the rip filter: a remote dictionary that cannot be followed does not fail the page.
      if (feed->package_ && feed->package_->Read(part, &markup))
        MarkupFeed(s, feed->package_, part).Parse(markup, &ignored);
    }
  }

  MakerSession* s_;
  const XpsPages* package_;
  std::string part_;
  xmlParserCtxtPtr ctxt_ = nullptr;
  std::string current_;
  bool open_ = false;
  bool sourceSeen_ = false;
  std::string source_;
  std::string failure_;
};

namespace {

// Casts the exported symbol to the typed pointer. Returns false, with *fn null, when the name is
// not exported.
template <typename Fn>
bool Bind(HMODULE library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(GetProcAddress(library, name));
  return *fn != nullptr;
}

// A DEVMODE as the print ticket service makes one: the public part and the private block.
std::vector<uint8_t> MakeDevMode(const SessionOptions& o) {
  // The block is the public DEVMODEW immediately followed by the private DriverDevMode, whose size
  // dmDriverExtra announces.
  std::vector<uint8_t> block(sizeof(DEVMODEW) + sizeof(DriverDevMode));
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = sizeof(DriverDevMode);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmFields = DM_COPIES | DM_DUPLEX | DM_PAPERWIDTH | DM_PAPERLENGTH;
  dm.dmCopies = static_cast<short>(o.copies);
  dm.dmDuplex = o.duplex == 1 ? DMDUP_VERTICAL : o.duplex == 2 ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX;
  // Paper size in tenths of a millimetre: 210000 microns / 100 = 2100.
  dm.dmPaperWidth = static_cast<short>(o.mediaWidth / 100);
  dm.dmPaperLength = static_cast<short>(o.mediaHeight / 100);
  DriverDevMode extra{};
  extra.signature = kDriverDevModeSignature;
  extra.version = kDriverDevModeVersion;
  extra.mediaWidth = static_cast<DWORD>(o.mediaWidth);
  extra.mediaHeight = static_cast<DWORD>(o.mediaHeight);
  // 0 for one-sided, 2 for manual two-sided, 1 for any other two-sided job.
  extra.duplexMode = !o.duplex ? 0 : o.manualDuplex ? 2 : 1;
  extra.pagesPerSheet = 1;
  extra.binding = kDriverDevModeNone;
  extra.mirror = 2;
  extra.outputQuality = static_cast<DWORD>(o.quality);
  extra.scale = 100;
  std::memcpy(block.data(), &dm, sizeof dm);
  std::memcpy(block.data() + sizeof dm, &extra, sizeof extra);
  return block;
}

}  // namespace

// The job is closed before the libraries are unloaded, since its close functions live in them.
MakerSession::~MakerSession() {
  std::string ignored;
  Close(&ignored);
  if (converter_) FreeLibrary(converter_);
  if (control_) FreeLibrary(control_);
}

bool MakerSession::Open(const SessionOptions& options, Output output, std::string* error) {
  // Ends any previous job first. On a session with no job, Close just returns true.
  Close(error);  // a session opens one job at a time
  options_ = options;
  output_ = std::move(output);
  pending_ = 0;
  records_ = printerBytes_ = 0;
  paths_.clear();
  framingError_ = outputFailed_ = false;
  // The libraries are loaded once and kept across jobs; only the destructor frees them.
  const std::string dir = options.driverDirectory + "/3/";
  if (!control_) control_ = LoadLibraryW(Utf8ToUtf16(dir + "KXPRNCTL.DLL").c_str());
  if (!converter_) converter_ = LoadLibraryW(Utf8ToUtf16(dir + "KXXPSCNV.DLL").c_str());
  if (!control_ || !converter_)
    return *error = "cannot load the maker's libraries from " + dir, false;
  PrnCtrlOpenFn open = nullptr;
  PrnCtrlXPS2SPDLOpenFn openConversion = nullptr;
  GetConvCntFromSPDLCntFn contextOf = nullptr;
  // Every entry point must bind or the session refuses to open, before any job exists.
  if (!Bind(control_, "PrnCtrlOpen", &open) || !Bind(control_, "DevModeSet", &devModeSet_) ||
      !Bind(control_, "PrnCtrlXPS2SPDLOpen", &openConversion) ||
      !Bind(control_, "GetConvCntFromSPDLCnt", &contextOf) ||
      !Bind(control_, "PrnCtrlXPS2SPDLClose", &closeConversion_) ||
      !Bind(control_, "PrnCtrlClose", &close_) || !Bind(converter_, "XPSStartElem", &start_) ||
      !Bind(converter_, "XPSReadAtt", &attribute_) || !Bind(converter_, "XPSEndElem", &end_) ||
      !Bind(converter_, "XPSEndCurElem", &endCurrent_) ||
      !Bind(converter_, "XpsSetConvResAPI", &setResources_) ||
      !Bind(converter_, "XpsSetPageDevice", &setPageDevice_))
    return *error = "an entry point of the maker's libraries is missing", false;

  // The first two bytes carry the description's size, low byte first.
  std::vector<BYTE> description(kKxJobDescriptionSize);
  description[0] = static_cast<BYTE>(kKxJobDescriptionSize & 0xFF);
  description[1] = static_cast<BYTE>(kKxJobDescriptionSize >> 8);
  description[1032] = 1;
  const std::u16string encoder = Utf8ToUtf16(options.encoderPath);
  // Write receives this session as its context, so all printer data flows through Take and the
  // session must stay at its address while the job is open.
  job_ = open("driverout", 0, encoder.c_str(), &MakerSession::Write, this, description.data(),
              &MakerSession::Cancel);
  if (!job_) return *error = "PrnCtrlOpen failed (encoder " + options.encoderPath + ")", false;
  // The conversion hangs off the job and the context off the conversion. If either fails, job_
  // stays set for the next Close to end.
  conversion_ = openConversion(&MakerSession::Cancel, job_);
  context_ = conversion_ ? contextOf(conversion_) : nullptr;
  if (!context_) return *error = "no converter context", false;
  return true;
}

bool MakerSession::FeedPage(const std::string& markup, const XpsPages* package,
                            const std::string& partName, std::string* error) {
  // The DEVMODE is rebuilt from options_ and set again for every page.
  const std::vector<uint8_t> devmode = MakeDevMode(options_);
  devModeSet_(reinterpret_cast<const DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()),
              job_);
  const SessionOptions& o = options_;
  // page_ holds the PackagePage until the next page replaces it. This keeps alive the pointer that
  // the resource functions get back from the converter.
  page_ = MakeComObject<PackagePage>(package, partName);
  // Without a package no resource function is installed. GetPackageFontData is passed in two
  // positions.
  const GetXPSFontDataFn parts = package ? &GetPackageFontData : nullptr;
  setResources_(context_, page_.Get(), parts, parts, package ? &GetPackageImageData : nullptr,
                nullptr, nullptr);
  // Media size is given in microns, the resolution for both axes, and the planes code twice.
  setPageDevice_(context_, 1, 1, o.mediaWidth, o.mediaHeight, 0, 0, o.mediaWidth, o.mediaHeight,
                 o.resolution, o.resolution, o.rotationCode, 0, 4, 100, o.mediaHeight,
                 o.mediaHeight, o.planesCode, o.planesCode, o.bitsPerPixel);
  if (!MarkupFeed(this, package, partName).Parse(markup, error)) return false;
  // Write failures cannot stop the parse, so Take latches them and they are checked once the page
  // is fed.
  if (outputFailed_ || framingError_)
    return *error = "the printer data could not be written", false;
  return true;
}

bool MakerSession::Close(std::string* error) {
  if (conversion_) closeConversion_(conversion_);
  if (job_) close_(job_);
  // hadJob is read before the handles are cleared. A nonzero pending_ means the last record's
  // payload was cut short.
  const bool hadJob = job_ != nullptr;
  conversion_ = context_ = job_ = nullptr;
  if (hadJob && (outputFailed_ || framingError_ || pending_))
    return *error = "the printer data could not be written", false;
  return true;
}

// Never reports a cancellation.
INT MakerSession::Cancel(BOOL* cancelled) {
  *cancelled = FALSE;
  return 1;
}

// Routes the converter's callback to the session passed as its context.
HRESULT MakerSession::Write(const BYTE* buffer, DWORD count, void* context) {
  return static_cast<MakerSession*>(context)->Take(buffer, count);
}

// The record framing as the rip filter reads it: an 8-byte header (type, 3 unused bytes, length
// little-endian) that never straddles two calls, then the payload, possibly over several calls.
HRESULT MakerSession::Take(const BYTE* buffer, DWORD count) {
  // Example: 12 bytes holding a type-0 header of length 10 forward 4 payload bytes and leave
  // pending_ at 6. A following call of 6 bytes finishes the record, and a later call starts a new
  // header.
  HRESULT result = S_OK;
  while (count > 0) {
    if (pending_ == 0) {
      if (count < 8) {
        framingError_ = true;
        return E_FAIL;
      }
      type_ = buffer[0];
      pending_ =
          buffer[4] | buffer[5] << 8 | buffer[6] << 16 | static_cast<uint32_t>(buffer[7]) << 24;
      ++records_;
      buffer += 8;
      count -= 8;
      // A type-1 record starts a new path even when its payload spans several calls.
      if (type_ == 1) paths_.emplace_back();
    }
    const DWORD chunk = count < pending_ ? count : pending_;
    // Payload of any other type is skipped but still counted off pending_.
    if (type_ == 0) {
      printerBytes_ += chunk;
      // After a failed write the rest of the buffer is still consumed, so record boundaries stay
      // in step.
      if (!output_(buffer, chunk)) {
        outputFailed_ = true;
        result = E_FAIL;
      }
    } else if (type_ == 1) {
      // UTF-16LE up to its terminator; a record never splits a code unit here.
      for (DWORD i = 0; i + 1 < chunk; i += 2) {
        // Zero units, the terminator included, are not appended.
        const char16_t unit = static_cast<char16_t>(buffer[i] | buffer[i + 1] << 8);
        if (unit) paths_.back().push_back(unit);
      }
    }
    pending_ -= chunk;
    buffer += chunk;
    count -= chunk;
  }
  return result;
}

}  // namespace kx::maker
