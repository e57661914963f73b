/*
 * Wraps a libxml2 text reader over a copy of the markup bytes, stepping from element to element
 * and reading each element's names, attributes and inner markup. Callers advance with NextElement
 * and then query; each query reads the reader's current node, so it answers for the element
 * NextElement stopped on. Problems throw a package error prefixed with where_, using the first
 * error libxml2 reported when there is one.
 */
#include "markup_reader.h"

#include <libxml/xmlreader.h>

#include "package_error.h"

namespace kx::xps {
namespace {

// Turns libxml2's strings into views; null becomes an empty view.
std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// libxml2 reports problems through a callback; the reader keeps the first one.
void KeepFirstError(void* arg, const char* message, xmlParserSeverities severity,
                    xmlTextReaderLocatorPtr locator) {
  auto* first = static_cast<std::string*>(arg);
  // Warnings are dropped, and once one error is kept the later ones are ignored.
  if (severity != XML_PARSER_SEVERITY_ERROR || !first->empty()) return;
  *first = "line " + std::to_string(xmlTextReaderLocatorLineNumber(locator)) + ": " + message;
  while (!first->empty() && first->back() == '\n') first->pop_back();
}

}  // namespace

MarkupReader::MarkupReader(std::string bytes, std::string where)
    : bytes_(std::move(bytes)), reader_(nullptr), where_(std::move(where)) {
  // xmlReaderForMemory takes an int length, so larger markup could not be passed to it.
  if (bytes_.size() > static_cast<std::size_t>(INT32_MAX)) Fail("markup too large");
  // The reader parses straight from bytes_, so bytes_ must outlive reader_; XML_PARSE_NONET keeps
  // the parser from fetching anything over the network.
  reader_ = xmlReaderForMemory(bytes_.data(), static_cast<int>(bytes_.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!reader_) throw std::bad_alloc();
  // firstError_ collects the handler's message, and NextElement reports it when a read fails.
  xmlTextReaderSetErrorHandler(reader_, KeepFirstError, &firstError_);
}

MarkupReader::~MarkupReader() { xmlFreeTextReader(reader_); }

bool MarkupReader::NextElement() {
  for (;;) {
    const int status = xmlTextReaderRead(reader_);
    if (status < 0) Fail(firstError_.empty() ? "malformed markup" : firstError_);
    if (status == 0) return false;
    const int type = xmlTextReaderNodeType(reader_);
    // A document type declaration fails the read outright instead of being skipped.
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) Fail("document type definitions are not allowed");
    // Text, comments and end tags are passed over; the loop returns true at each element start and
    // false at the end of the document.
    if (type == XML_READER_TYPE_ELEMENT) return true;
  }
}

std::string_view MarkupReader::LocalName() const {
  return View(xmlTextReaderConstLocalName(reader_));
}

std::string_view MarkupReader::NamespaceUri() const {
  return View(xmlTextReaderConstNamespaceUri(reader_));
}

int MarkupReader::Depth() const { return xmlTextReaderDepth(reader_); }

bool MarkupReader::IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }

std::optional<std::string> MarkupReader::Attribute(const char* name) const {
  xmlChar* value = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::nullopt;
  // Copied before xmlFree releases libxml2's string.
  std::string text(View(value));
  xmlFree(value);
  return text;
}

namespace {

void AppendAttribute(std::string& text, std::string_view name, const xmlChar* value) {
  // Escapes the value's special characters so it stays inside the double quotes written around it.
  xmlChar* escaped = xmlEncodeSpecialChars(nullptr, value);
  ((text += ' ') += name) += "=\"";
  (text += View(escaped)) += '"';
  xmlFree(escaped);
}

}  // namespace

std::string MarkupReader::AttributesExcept(std::string_view skipped) const {
  std::string text;
  for (int more = xmlTextReaderMoveToFirstAttribute(reader_); more == 1;
       more = xmlTextReaderMoveToNextAttribute(reader_)) {
    const std::string_view name = View(xmlTextReaderConstName(reader_));
    // Namespace declarations are skipped here; the ones needed are written after the loop from the
    // node's scope.
    if (name == skipped || name == "xmlns" || name.starts_with("xmlns:")) continue;
    AppendAttribute(text, name, xmlTextReaderConstValue(reader_));
  }
  // Moving over attributes moves the reader off the element, so it is moved back before the node
  // is read and before any later query.
  xmlTextReaderMoveToElement(reader_);
  // The element is written elsewhere, away from its ancestors: every prefix in scope here is
  // declared on it, so its prefixed attributes and inner markup stay bound.
  xmlNodePtr node = xmlTextReaderCurrentNode(reader_);
  if (xmlNsPtr* spaces = node ? xmlGetNsList(node->doc, node) : nullptr) {
    for (xmlNsPtr* space = spaces; *space; ++space)
      if ((*space)->prefix)
        AppendAttribute(text, "xmlns:" + std::string(View((*space)->prefix)), (*space)->href);
    xmlFree(spaces);
  }
  return text;
}

std::string MarkupReader::InnerMarkup() {
  xmlChar* inner = xmlTextReaderReadInnerXml(reader_);
  std::string text(View(inner));
  xmlFree(inner);
  return text;
}

void MarkupReader::Fail(const std::string& problem) const {
  ThrowPackageError(kInvalidPackage, where_ + ": " + problem);
}

}  // namespace kx::xps
