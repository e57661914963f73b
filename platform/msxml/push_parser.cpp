/*
 * Drives a libxml2 push parser, feeding it in chunks from a stream, a byte buffer or UTF-16 text.
 * The context is created lazily by the first Push, using the first bytes so that libxml2 can
 * detect the encoding. Callbacks receive that context, and Of recovers the PushParser through
 * _private. Fail stores an HRESULT and stops libxml2, and Result then reports it. The destructor
 * frees any document that TakeDocument has not handed out.
 */
#include "push_parser.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "kx/utf16.h"

namespace kx::xml {
namespace {

constexpr ULONG kChunkSize = 64 * 1024;
// The encoding is detected from the first four bytes.
constexpr std::size_t kDetectionBytes = 4;

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreStructuredError(void*, xmlErrorPtr) {}

void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  PushParser::Of(context).Fail(kParseFailure);
}

void Silence(xmlSAXHandler& sax) {
  sax.error = IgnoreMessage;
  sax.warning = IgnoreMessage;
  sax.fatalError = IgnoreMessage;
  if (sax.initialized == XML_SAX2_MAGIC) sax.serror = IgnoreStructuredError;
  sax.internalSubset = RefuseDoctype;
}

// Reads into buffer until it holds count bytes or the stream ends; filled gets the number.
HRESULT ReadUpTo(ISequentialStream* source, char* buffer, std::size_t count, std::size_t* filled) {
  *filled = 0;
  while (*filled < count) {
    ULONG read = 0;
    const HRESULT hr = source->Read(buffer + *filled, static_cast<ULONG>(count - *filled), &read);
    *filled += std::min<std::size_t>(read, count - *filled);
    if (FAILED(hr)) return hr;
    if (read == 0) break;
  }
  return S_OK;
}

}  // namespace

PushParser::PushParser(const xmlSAXHandler* sax, void* owner) : sax_(sax), owner_(owner) {
  static std::once_flag initialised;
  std::call_once(initialised, xmlInitParser);
}

PushParser::~PushParser() {
  if (!context_) return;
  if (context_->myDoc) xmlFreeDoc(context_->myDoc);
  xmlFreeParserCtxt(context_);
}

PushParser& PushParser::Of(void* context) {
  return *static_cast<PushParser*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void PushParser::Fail(HRESULT hr) {
  // failure_ is set only while Stopped() is false, so a later Fail does not replace an earlier
  // one.
  if (!Stopped()) failure_ = hr;
  if (context_) xmlStopParser(context_);
}

int PushParser::LineNumber() const { return context_ ? xmlSAX2GetLineNumber(context_) : 0; }
int PushParser::ColumnNumber() const { return context_ ? xmlSAX2GetColumnNumber(context_) : 0; }

HRESULT PushParser::Push(const char* bytes, std::size_t count, bool last) {
  if (!context_) {
    // A null user data makes libxml2 hand the context to every callback.
    context_ = xmlCreatePushParserCtxt(const_cast<xmlSAXHandler*>(sax_), nullptr, bytes,
                                       static_cast<int>(count), nullptr);
    if (!context_) return E_OUTOFMEMORY;
    context_->_private = this;
    // With no caller handler, libxml2 builds a tree and whitespace-only text nodes are dropped.
    // Network access is turned off in either case.
    if (!sax_) xmlCtxtUseOptions(context_, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    context_->options |= XML_PARSE_NONET;
    if (ignoreDeclaredEncoding_) context_->options |= XML_PARSE_IGNORE_ENC;
    Silence(*context_->sax);
    // These bytes already went to the context, so the first xmlParseChunk passes only the last
    // flag.
    bytes = nullptr;
    count = 0;
  }
  if (!Stopped()) xmlParseChunk(context_, bytes, static_cast<int>(count), last);
  return Result();
}

HRESULT PushParser::Result() const {
  if (Stopped()) return failure_;
  return context_->wellFormed && context_->nsWellFormed ? S_OK : kParseFailure;
}

HRESULT PushParser::ParseStream(ISequentialStream* source) {
  if (!source) return E_POINTER;
  // Not zero-filled: a page is much smaller than a chunk, and is read once.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
  std::size_t filled = 0;
  HRESULT hr = ReadUpTo(source, buffer.get(), kDetectionBytes, &filled);
  while (SUCCEEDED(hr) && filled > 0) {
    hr = Push(buffer.get(), filled, false);
    if (SUCCEEDED(hr)) hr = ReadUpTo(source, buffer.get(), kChunkSize, &filled);
  }
  // The final empty push with last=true makes libxml2 check that the document is complete.
  return SUCCEEDED(hr) ? Push(nullptr, 0, true) : hr;
}

HRESULT PushParser::ParseBytes(std::string_view bytes) {
  HRESULT hr = S_OK;
  // Empty input still pushes once with last=true. For 150 KiB the pushes carry 64, 64 and 22 KiB,
  // and only the last has last=true.
  do {
    const std::size_t count = std::min<std::size_t>(bytes.size(), kChunkSize);
    hr = Push(bytes.data(), count, count == bytes.size());
    bytes.remove_prefix(count);
  } while (SUCCEEDED(hr) && !bytes.empty());
  return hr;
}

HRESULT PushParser::ParseText(std::u16string_view text) {
  // Must be set before the first Push, since options are applied when the context is created. The
  // converted bytes are UTF-8 whatever encoding the prolog declares.
  ignoreDeclaredEncoding_ = true;
  return ParseBytes(Utf16ToUtf8(text));
}

xmlDocPtr PushParser::TakeDocument() {
  if (!context_) return nullptr;
  xmlDocPtr document = context_->myDoc;
  context_->myDoc = nullptr;
  return document;
}

}  // namespace kx::xml
