/*
 * Opens an XPS package as a ZIP archive and lists its fixed pages in document order. Open indexes
 * every archive entry by its lowercased name. It then takes the first fixed-representation target
 * from the package relationships. From that sequence it follows each DocumentReference, and from
 * each document each PageContent, resolving every Source against the part that names it. Read
 * looks up a part name case-insensitively and joins interleaved pieces in order, so Open must have
 * filled the index before Read or pages() are used. The destructor discards the archive.
 */
#include "xps_pages.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <functional>

namespace kx::maker {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Unescape(const std::string& uri) {
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // A '%' needs two characters after it; a '%' among the last two characters is copied as it is.
    // For example, "a%20b" becomes "a b".
    if (uri[i] == '%' && i + 2 < uri.size()) {
      out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

// Calls `visit(element local name, reader)` for every element of the XML.
void ForEachElement(const std::string& xml,
                    const std::function<void(const std::string&, xmlTextReaderPtr)>& visit) {
  // XML_PARSE_NONET keeps libxml2 from loading anything over the network; a buffer the reader
  // cannot be set up on visits no element at all.
  xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr,
                                               nullptr, XML_PARSE_NONET);
  if (!reader) return;
  // xmlTextReaderRead gives 1 per node, 0 at the end and -1 on error, so malformed XML ends the
  // walk with the elements before the error already visited.
  while (xmlTextReaderRead(reader) == 1) {
    if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    visit(name ? reinterpret_cast<const char*>(name) : "", reader);
  }
  xmlFreeTextReader(reader);
}

std::string AttributeOf(xmlTextReaderPtr reader, const char* name) {
  // A missing attribute gives an empty string; the copy libxml2 hands back is freed here.
  xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST name);
  std::string out = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return out;
}

std::vector<std::string> Sources(const std::string& xml, const char* element,
                                 const std::string& base) {
  std::vector<std::string> out;
  ForEachElement(xml, [&](const std::string& name, xmlTextReaderPtr reader) {
    // Sources are resolved against base, the part holding this markup, so a relative Source is
    // taken from that part's folder; their order is the document's.
    if (name == element) out.push_back(XpsPages::Resolve(base, AttributeOf(reader, "Source")));
  });
  return out;
}

}  // namespace

XpsPages::~XpsPages() {
  if (zip_) zip_discard(zip_);
}

// Drops any fragment and prefixes relative targets with base's folder, then splits on '/' and
// folds "." and "..". Base "/Documents/1/FixedDocument.fdoc" with target "../2/Pages/1.fpage#p"
// gives "/Documents/1/../2/Pages/1.fpage", and then "/Documents/2/Pages/1.fpage".
std::string XpsPages::Resolve(const std::string& base, const std::string& target) {
  std::string path = Unescape(target);
  const std::size_t hash = path.find('#');
  if (hash != std::string::npos) path.resize(hash);
  if (path.empty() || path[0] != '/') path = base.substr(0, base.rfind('/') + 1) + path;
  std::vector<std::string> parts;
  // Starting at 1 skips the leading '/' that the path has once base starts with one; at <= size
  // lets the last segment, which has no slash after it, be taken.
  std::size_t at = 1;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      // A ".." above the root is dropped, so "/../a" resolves to "/a"; a path with no segments
      // left resolves to "".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out;
}

bool XpsPages::Open(const std::string& file, std::string* error) {
  int code = 0;
  zip_ = zip_open(file.c_str(), ZIP_RDONLY, &code);
  // The comma expression sets the message and returns false; zip_ stays null.
  if (!zip_) return *error = "cannot open " + file + " as a ZIP package", false;
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
    // emplace keeps the first entry when two names differ only in case.
    if (name) entries_.emplace(Lower(name), name);
  }
  std::string rels;
  if (!Read("/_rels/.rels", &rels)) return *error = "no package relationships", false;
  std::string sequence;
  ForEachElement(rels, [&](const std::string& name, xmlTextReaderPtr reader) {
    const std::string type = AttributeOf(reader, "Type");
    // Only the first Relationship whose Type ends in "/fixedrepresentation" is taken. Its Target
    // is resolved against "/", so a relative target is read from the package root.
    if (name == "Relationship" && type.ends_with("/fixedrepresentation") && sequence.empty())
      sequence = Resolve("/", AttributeOf(reader, "Target"));
  });
  std::string xml;
  if (sequence.empty() || !Read(sequence, &xml))
    return *error = "no fixed document sequence", false;
  // A document that cannot be read fails Open, but the pages of the documents before it stay in
  // pages_.
  for (const std::string& document : Sources(xml, "DocumentReference", sequence)) {
    std::string documentXml;
    if (!Read(document, &documentXml)) return *error = "missing part " + document, false;
    for (const std::string& page : Sources(documentXml, "PageContent", document))
      pages_.push_back(page);
  }
  return true;
}

// Appends rather than replaces, so Read can join pieces into one buffer; a read error after some
// chunks returns false with those bytes kept.
bool XpsPages::ReadEntry(const std::string& entry, std::string* bytes) const {
  zip_file_t* file = zip_fopen(zip_, entry.c_str(), 0);
  if (!file) return false;
  char buffer[65536];
  zip_int64_t n = 0;
  while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
    bytes->append(buffer, static_cast<std::size_t>(n));
  zip_fclose(file);
  // zip_fread returns 0 only at the end of the data, so a negative result from an error makes this
  // false.
  return n == 0;
}

// Strips one leading '/' and lowercases the name. "/Documents/1/Pages/1.fpage" is looked up as
// "documents/1/pages/1.fpage", and failing that as "documents/1/pages/1.fpage/[0].piece" and the
// pieces after it.
bool XpsPages::Read(const std::string& partName, std::string* bytes) const {
  bytes->clear();
  const std::string name = Lower(partName.substr(partName.starts_with("/") ? 1 : 0));
  if (const auto it = entries_.find(name); it != entries_.end())
    return ReadEntry(it->second, bytes);
  // Interleaved pieces: name/[0].piece, name/[1].piece, ..., name/[n].last.piece.
  for (int piece = 0;; ++piece) {
    // Pieces are appended in index order until ".last.piece". A missing index that has neither
    // name ends with false, leaving the earlier pieces in bytes.
    const std::string prefix = name + "/[" + std::to_string(piece) + "]";
    if (const auto it = entries_.find(prefix + ".piece"); it != entries_.end()) {
      if (!ReadEntry(it->second, bytes)) return false;
    } else if (const auto last = entries_.find(prefix + ".last.piece"); last != entries_.end()) {
      return ReadEntry(last->second, bytes);
    } else {
      return false;
    }
  }
}

}  // namespace kx::maker
