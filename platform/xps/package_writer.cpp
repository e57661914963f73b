/*
 * Writes the parts that a pipeline sends into a new ZIP package. The sequence must come before any
 * document, and a document before any page. Each part's content, print ticket, resources and kept
 * relationships are written as they arrive, through WritePart, which writes each part name once,
 * tracked in written_. A document's markup is written only when the next document or CloseSender
 * comes; meanwhile its PageContent list waits in a temporary file. CloseSender writes the sequence
 * markup, the package relationships and [Content_Types].xml, then closes the archive.
 */
#include "package_writer.h"

#include "kx/unique_bstr.h"
#include "kx/xml_escape.h"
#include "package_part.h"
#include "part_factory.h"
#include "part_name.h"

namespace kx::xps {
namespace {

// The size of the copy buffer and of each ReadBytes request in WriteContent.
constexpr std::size_t kCopyChunk = 65536;

// Maps the part's compression option to the level given to zip_.OpenEntry. Normal and any other
// value give -1, the level this writer also uses for its own markup.
int DeflateLevel(EXpsCompressionOptions compression) {
  switch (compression) {
    case Compression_NotCompressed:
      return 0;
    case Compression_Small:
      return 9;
    case Compression_Fast:
      return 1;
    default:
      return -1;
  }
}

// Empty when the part is not an IKxPackagePart, which callers treat as a part without extras.
ComPtr<IKxPackagePart> PackagePartOf(IUnknown* part) {
  ComPtr<IKxPackagePart> packagePart;
  ComPtr<IUnknown>(part).As(packagePart);
  return packagePart;
}

// The content type of a part; asked through the pipeline interfaces for parts of other makers.
std::string ContentTypeOf(IUnknown* part, const std::string& name) {
  if (const auto packagePart = PackagePartOf(part)) {
    std::string type = packagePart->ContentType();
    if (!type.empty()) return type;
  }
  UniqueBstr type;
  ComPtr<IUnknown> unknown(part);
  ComPtr<IPartFont> font;
  ComPtr<IPartImage> image;
  ComPtr<IPartThumbnail> thumbnail;
  EXpsFontOptions options = Font_Normal;
  if (SUCCEEDED(unknown.As(font)))
    font->GetFontProperties(type.ResetAndGetAddressOf(), &options);
  else if (SUCCEEDED(unknown.As(image)))
    image->GetImageProperties(type.ResetAndGetAddressOf());
  else if (SUCCEEDED(unknown.As(thumbnail)))
    thumbnail->GetThumbnailProperties(type.ResetAndGetAddressOf());
  if (type.Length()) return BstrToUtf8(type.Get());
  return std::string(ContentTypeForExtension(PartNameKey(PartExtension(name))));
}

// Whether the part is a font to be written obfuscated.
bool WantsObfuscation(IUnknown* part) {
  ComPtr<IPartFont> font;
  if (FAILED(ComPtr<IUnknown>(part).As(font))) return false;
  UniqueBstr type;
  EXpsFontOptions options = Font_Normal;
  return SUCCEEDED(font->GetFontProperties(type.ResetAndGetAddressOf(), &options)) &&
         options == Font_Obfusticate;
}

// Source is written relative to the referring part and escaped, followed by the kept attributes.
// Empty `children` makes the element self-closing.
std::string ReferenceMarkup(std::string_view element, const std::string& from,
                            const std::string& to, const std::string& attributes,
                            const std::string& children) {
  std::string markup = "<" + std::string(element) + " Source=\"" +
                       XmlEscaped(RelativeReference(from, to)) + "\"" + attributes;
  if (children.empty()) return markup + "/>";
  return markup + ">" + children + "</" + std::string(element) + ">";
}

}  // namespace

ComPtr<PackageWriter> PackageWriter::Create(const std::string& path, std::shared_ptr<ErrorLog> log,
                                            PageObserver onPage, const std::string& shownAs) {
  return ComPtr<PackageWriter>::Attach(
      new PackageWriter(path, std::move(log), std::move(onPage), shownAs));
}

// path_ is the name used in messages: shownAs when given, otherwise the real path.
PackageWriter::PackageWriter(const std::string& path, std::shared_ptr<ErrorLog> log,
                             PageObserver onPage, const std::string& shownAs)
    : path_(shownAs.empty() ? path : shownAs),
      log_(std::move(log)),
      onPage_(std::move(onPage)),
      zip_(path, shownAs) {}

// Every sender call runs through here. After a failure it returns that failure, and after
// CloseSender it returns E_UNEXPECTED. Otherwise it runs fn inside PackageBoundary and keeps the
// result, so one failure ends the writer.
template <class Fn>
HRESULT PackageWriter::Guard(Fn&& fn) {
  if (FAILED(failure_)) return failure_;
  if (completed_) return E_UNEXPECTED;
  failure_ = PackageBoundary(log_.get(), [&] {
    fn();
    return S_OK;
  });
  return failure_;
}

void PackageWriter::Fail(const std::string& part, const std::string& problem) const {
  ThrowPackageError(kInvalidPackage, path_ + ": " + part + ": " + problem);
}

// True only the first time a name is marked; names are compared by PartNameKey.
bool PackageWriter::MarkWritten(const std::string& name) {
  return written_.insert(PartNameKey(name)).second;
}

bool PackageWriter::Written(const std::string& name) const {
  return written_.contains(PartNameKey(name));
}

HRESULT PackageWriter::SendXpsUnknown(IUnknown* part) {
  if (!part) return E_POINTER;
  return Guard([&] { WritePart(part); });
}

// The document has no part of its own. Only its thumbnail and its kept relationships go into the
// package relationships, which CloseSender writes.
HRESULT PackageWriter::SendXpsDocument(IXpsDocument* document) {
  if (!document) return E_POINTER;
  return Guard([&] {
    ComPtr<IPartThumbnail> thumbnail;
    if (SUCCEEDED(document->GetThumbnail(thumbnail.ReleaseAndGetAddressOf())) && thumbnail)
      packageRelationships_.Add(kThumbnailRelationship, WritePart(thumbnail.Get()));
    AddKeptRelationships(document, packageRelationships_);
  });
}

HRESULT PackageWriter::SendFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  return Guard([&] {
    // Only one sequence is accepted.
    if (!sequence_.empty()) Fail(NameOfPart(sequence), "a second document sequence");
    sequence_ = NameOfPart(sequence);
    if (!IsValidPartName(sequence_)) Fail(sequence_, "invalid part name");
    // A sequence read by this library sets flavour_, and flavour_ decides the namespace and
    // relationship types of everything written afterwards.
    if (const auto packagePart = PackagePartOf(sequence)) flavour_ = packagePart->Extras().flavour;
    // The start-part relationship is added now, but the sequence markup waits for CloseSender,
    // once all documents are known.
    packageRelationships_.Add(NamesOf(flavour_).startPart, sequence_);
    RelationshipsWriter relationships(sequence_);
    AddCommonRelationships(sequence, relationships);
    WriteRelationships(sequence_, relationships);
  });
}

HRESULT PackageWriter::SendFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  return Guard([&] {
    if (sequence_.empty()) Fail(NameOfPart(document), "a document before the sequence");
    // Closes the previous document before this one replaces document_. The new document's
    // relationships and ticket are written now, its markup later.
    FinishDocument();
    document_.name = NameOfPart(document);
    if (!IsValidPartName(document_.name)) Fail(document_.name, "invalid part name");
    if (const auto packagePart = PackagePartOf(document))
      document_.attributes = packagePart->Extras().referenceAttributes;
    RelationshipsWriter relationships(document_.name);
    AddCommonRelationships(document, relationships);
    WriteRelationships(document_.name, relationships);
  });
}

HRESULT PackageWriter::SendFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  return Guard([&] {
    const std::string name = NameOfPart(page);
    if (document_.name.empty()) Fail(name, "a page before any document");
    Reference reference{name, {}, {}};
    if (const auto packagePart = PackagePartOf(page)) {
      reference.attributes = packagePart->Extras().referenceAttributes;
      reference.markup = packagePart->Extras().referenceMarkup;
    }
    // A page sent twice is listed twice but written once; marked first, so a page that names
    // itself among its relationships is still written once.
    if (MarkWritten(name)) {
      RelationshipsWriter relationships(name);
      ComPtr<IXpsPartIterator> resources;
      if (FAILED(page->GetXpsPartIterator(resources.ReleaseAndGetAddressOf())))
        Fail(name, "its resources cannot be listed");
      // Each resource is written once, through WritePart, but gets a required-resource
      // relationship from every page that lists it.
      for (resources->Reset(); !resources->IsDone(); resources->Next()) {
        UniqueBstr uri;
        ComPtr<IUnknown> resource;
        if (FAILED(
                resources->Current(uri.ResetAndGetAddressOf(), resource.ReleaseAndGetAddressOf())))
          Fail(name, "its resources cannot be listed");
        relationships.Add(NamesOf(flavour_).requiredResource, WritePart(resource.Get()));
      }
      AddCommonRelationships(page, relationships);
      WriteContent(page, name);
      WriteRelationships(name, relationships);
    }
    // Runs on every send, so a repeated page appears again in the PageContent list, and the page
    // count and onPage_ also count each send.
    ListPage(reference);
    const unsigned count = ++pages_;
    if (onPage_) onPage_(count);
  });
}

// Finishes the last document and refuses a package with no sequence or no document holding a page.
// It then writes the sequence markup and the package relationships. [Content_Types].xml comes last
// so it lists every type added before, and then the archive is closed.
HRESULT PackageWriter::CloseSender() {
  return Guard([&] {
    if (sequence_.empty()) Fail("/", "no document sequence was sent");
    FinishDocument();
    if (documents_.empty()) Fail(sequence_, "no pages were sent");
    std::string markup =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FixedDocumentSequence xmlns=\"" +
        std::string(NamesOf(flavour_).markup) + "\">";
    for (const Reference& document : documents_)
      markup +=
          ReferenceMarkup("DocumentReference", sequence_, document.name, document.attributes, {});
    WriteMarkup(sequence_, content_type::kFixedDocumentSequence,
                markup + "</FixedDocumentSequence>\n");
    WriteRelationships("/", packageRelationships_);
    // Written directly rather than through WriteMarkup, so this entry is neither marked written
    // nor added to types_.
    zip_.OpenEntry(std::string(kContentTypesItem), -1);
    const std::string types = types_.Format();
    zip_.Write({reinterpret_cast<const std::uint8_t*>(types.data()), types.size()});
    zip_.CloseEntry();
    zip_.Close();
    completed_ = true;
  });
}

HRESULT PackageWriter::GetNewEmptyPart(const WCHAR* uri, REFIID riid, void** part,
                                       IPrintWriteStream** stream) {
  return CreateEmptyPart(uri, riid, part, stream);
}

// A temporary file, made on a document's first page, holds the PageContent elements so that a long
// document is not kept in memory.
void PackageWriter::ListPage(const Reference& page) {
  if (!document_.pageList) {
    document_.pageList.reset(std::tmpfile());
    if (!document_.pageList) Fail(document_.name, "no temporary file for its page list");
  }
  const std::string markup =
      ReferenceMarkup("PageContent", document_.name, page.name, page.attributes, page.markup);
  if (std::fwrite(markup.data(), 1, markup.size(), document_.pageList.get()) != markup.size())
    Fail(document_.name, "its page list cannot be kept");
  ++document_.pages;
}

// The open document is moved out and document_ cleared first. A document with no listed pages is
// left out of both the package and the sequence.
void PackageWriter::FinishDocument() {
  if (document_.name.empty()) return;
  OpenDocument document = std::move(document_);
  document_ = {};
  if (document.pages == 0) return;  // a document whose pages were all dropped
  // Fails when a part with this name is already written, such as a page or resource of the same
  // name.
  if (!MarkWritten(document.name)) Fail(document.name, "written twice");
  // Entry names are part names without the leading slash.
  zip_.OpenEntry(document.name.substr(1), -1);
  const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FixedDocument xmlns=\"" +
                            std::string(NamesOf(flavour_).markup) + "\">";
  zip_.Write({reinterpret_cast<const std::uint8_t*>(start.data()), start.size()});
  std::FILE* list = document.pageList.get();
  // Rewinds past the appends so the list is read back from its first element, in 16 KiB chunks.
  std::rewind(list);
  std::uint8_t buffer[16384];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, list))
    zip_.Write({buffer, read});
  if (std::ferror(list)) Fail(document.name, "its page list cannot be read back");
  const std::string end = "</FixedDocument>\n";
  zip_.Write({reinterpret_cast<const std::uint8_t*>(end.data()), end.size()});
  zip_.CloseEntry();
  types_.Add(document.name, content_type::kFixedDocument);
  documents_.push_back({document.name, document.attributes, {}});
}

std::string PackageWriter::WritePart(IUnknown* part) {
  // Returns the part name as a relationship target, whether or not this call writes the part.
  const std::string name = NameOfPart(part);
  if (!IsValidPartName(name)) Fail(name.empty() ? "a part" : name, "invalid part name");
  if (!MarkWritten(name)) return name;
  // Parts reached through kept relationships are written in a loop, not by recursion: such a
  // chain may be as long as the package has parts.
  unwritten_.push_back(ComPtr<IUnknown>(part));
  if (unwritten_.size() > 1) return name;  // the loop below, further up, writes it
  // Writing a part's kept relationships may push more parts onto unwritten_. The front is popped
  // only afterwards, so nested calls see a size above one and just queue. For example, if A keeps
  // B and B keeps A, A is written and B queued, and B's link back to A stops at MarkWritten.
  while (!unwritten_.empty()) {
    IUnknown* next = unwritten_.front().Get();
    const std::string nextName = NameOfPart(next);
    WriteContent(next, nextName);
    RelationshipsWriter relationships(nextName);
    AddKeptRelationships(next, relationships);
    WriteRelationships(nextName, relationships);
    unwritten_.pop_front();
  }
  return name;
}

void PackageWriter::WriteContent(IUnknown* part, const std::string& name) {
  ComPtr<IPartBase> base;
  if (FAILED(ComPtr<IUnknown>(part).As(base))) Fail(name, "not a part");
  std::string type = ContentTypeOf(part, name);
  std::optional<ObfuscationKey> key;
  if (WantsObfuscation(part)) {
    key = ObfuscationKeyOf(name);
    if (!key) Fail(name, "a font to be obfuscated needs a GUID as its name");
    type = content_type::kObfuscatedFont;
  } else if (type == content_type::kObfuscatedFont) {
    type = content_type::kFont;
  }
  EXpsCompressionOptions compression = Compression_Normal;
  base->GetPartCompression(&compression);
  ComPtr<IPrintReadStream> stream;
  if (FAILED(base->GetStream(stream.ReleaseAndGetAddressOf())))
    Fail(name, "its content cannot be read");

  zip_.OpenEntry(name.substr(1), DeflateLevel(compression));
  // One copy buffer for the writer's life: a fresh one per part costs an allocation, and its
  // pages are faulted in again each time.
  if (!copyBuffer_) copyBuffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCopyChunk);
  std::uint8_t* const buffer = copyBuffer_.get();
  std::uint64_t position = 0;
  for (;;) {
    ULONG read = 0;
    BOOL end = FALSE;
    const HRESULT hr = stream->ReadBytes(buffer, kCopyChunk, &read, &end);
    // The stream has reported the cause itself; this message only counts if it did not.
    if (FAILED(hr)) throw PackageError(hr, path_ + ": " + name + ": its content cannot be read");
    // The copy ends on the first read that returns zero bytes.
    if (read == 0) break;
    const std::span<std::uint8_t> chunk(buffer, read);
    if (key) ApplyObfuscation(*key, position, chunk);
    zip_.Write(chunk);
    position += read;
  }
  zip_.CloseEntry();
  // The type is listed only after the entry has been written.
  types_.Add(name, type);
}

void PackageWriter::WriteMarkup(const std::string& name, std::string_view contentType,
                                const std::string& text) {
  // Used for the markup this writer builds itself; a name that is already written is refused.
  if (!MarkWritten(name)) Fail(name, "written twice");
  zip_.OpenEntry(name.substr(1), -1);
  zip_.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  zip_.CloseEntry();
  types_.Add(name, contentType);
}

// The ticket is taken from whichever of page, document or sequence the part is. It is written as
// its own part and linked with the flavour's print-ticket type, and the kept relationships follow.
void PackageWriter::AddCommonRelationships(IUnknown* part, RelationshipsWriter& relationships) {
  ComPtr<IUnknown> unknown(part);
  ComPtr<IPartPrintTicket> ticket;
  ComPtr<IFixedPage> page;
  ComPtr<IFixedDocument> document;
  ComPtr<IFixedDocumentSequence> sequence;
  if (SUCCEEDED(unknown.As(page)))
    page->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  else if (SUCCEEDED(unknown.As(document)))
    document->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  else if (SUCCEEDED(unknown.As(sequence)))
    sequence->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  if (ticket) relationships.Add(NamesOf(flavour_).printTicket, WritePart(ticket.Get()));
  AddKeptRelationships(part, relationships);
}

// An internal kept target is written once through WritePart and referenced by name. An external
// target keeps its URI and is marked external because it has no target object. The kept ids are
// passed on unchanged.
void PackageWriter::AddKeptRelationships(IUnknown* part, RelationshipsWriter& relationships) {
  const auto packagePart = PackagePartOf(part);
  if (!packagePart) return;
  for (const KeptRelationship& kept : packagePart->Extras().kept)
    relationships.Add(kept.type, kept.target ? WritePart(kept.target.Get()) : kept.externalTarget,
                      !kept.target, kept.id);
}

void PackageWriter::WriteRelationships(const std::string& source,
                                       const RelationshipsWriter& relationships) {
  // A part without relationships gets no relationships part.
  if (relationships.Empty()) return;
  WriteMarkup(RelationshipsPartName(source), content_type::kRelationships, relationships.Format());
}

}  // namespace kx::xps
