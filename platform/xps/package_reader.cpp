/*
 * Turns an opened package archive into the stream of parts that GetXpsPart hands out. The
 * constructor reads [Content_Types].xml and the package relationships. It then builds the XPS
 * document and sequence parts and collects every DocumentReference of the sequence. After that,
 * Advance steps through the stages start, documents, pages and done. It loads one document's page
 * list at a time through ReferenceReader and queues parts in pending_. Parts reached by
 * relationships go through SharedPart, which keeps one object per part-name key, and sent_ queues
 * each resource only once, ahead of the first page that needs it.
 */
#include "package_reader.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "content_types.h"
#include "fixed_page.h"
#include "markup_reader.h"
#include "package_archive.h"
#include "part_factory.h"
#include "part_name.h"
#include "relationships.h"
#include "resource_parts.h"
#include "xps_schema.h"

namespace kx::xps {
namespace {

// Structure markup (content types, relationships, sequence, documents) is read whole.
constexpr std::size_t kMaxMarkupBytes = std::size_t{64} << 20;

// A DocumentReference or PageContent: the part it names and how it was written.
struct Reference {
  // The absolute part name that the Source attribute resolves to, relative to the part holding the
  // reference.
  std::string name;
  // The element's other attributes, kept so the writer can write them back onto the reference it
  // produces.
  std::string attributes;
  // The element's inner markup; it stays empty for an empty element, which the writer then writes
  // as self-closing.
  std::string markup;
};

// Reads the DocumentReference or PageContent elements of a sequence or document one at a time,
// so a document of many pages is never held as a list.
class ReferenceReader {
 public:
  // Checks the root element at once: its local name must be `root` and its namespace one of the
  // two flavours' markup namespaces, otherwise the reader fails with "not a" and the root name.
  // `where` labels the reader's messages. `source_` is the part against which relative references
  // are resolved.
  ReferenceReader(std::string bytes, const PackageItem& item, std::string_view root,
                  std::string_view element, std::string where)
      : reader_(std::move(bytes), std::move(where)), source_(item.name), element_(element) {
    if (!reader_.NextElement() || reader_.LocalName() != root ||
        (reader_.NamespaceUri() != kMicrosoftXpsNames.markup &&
         reader_.NamespaceUri() != kOpenXpsNames.markup))
      reader_.Fail("not a " + std::string(root));
  }

  // Skips elements not at depth 1 and elements not named element_. Each match must carry Source,
  // and a Source that resolves outside the package fails. The reader keeps its position between
  // calls and returns nullopt once the markup is exhausted.
  std::optional<Reference> Next() {
    while (reader_.NextElement()) {
      if (reader_.Depth() != 1 || reader_.LocalName() != element_) continue;
      const auto source = reader_.Attribute("Source");
      if (!source) reader_.Fail(std::string(element_) + " without Source");
      const auto name = ResolvePartReference(source_, *source);
      if (!name) reader_.Fail("reference \"" + *source + "\" lies outside the package");
      // Source is left out of the kept attributes because the writer writes Source itself,
      // relative to the part it names from.
      Reference reference{*name, reader_.AttributesExcept("Source"), {}};
      if (!reader_.IsEmptyElement()) reference.markup = reader_.InnerMarkup();
      return reference;
    }
    return std::nullopt;
  }

 private:
  MarkupReader reader_;
  std::string source_;
  // A view of the name passed in; the callers in this file pass string literals, which outlive the
  // reader.
  std::string_view element_;
};

// True when `type` equals the chosen name field of either flavour. For example,
// &FlavourNames::printTicket matches both the Microsoft XPS and the OpenXPS print-ticket
// relationship type.
bool IsFlavourType(std::string_view type, std::string_view FlavourNames::*field) {
  return type == kMicrosoftXpsNames.*field || type == kOpenXpsNames.*field;
}

// The parts shared by name. Their kept relationships may form cycles (resources referring to
// each other); they are cut when the reader goes, at the end of the job (or when it fails to
// open), so the parts and the archive they read from are freed.
struct SharedParts {
  // Keyed by PartNameKey, so that every reference to one part name reaches one object.
  std::unordered_map<std::string, ComPtr<IUnknown>> byKey;
  SharedParts() = default;
  SharedParts(const SharedParts&) = delete;
  SharedParts& operator=(const SharedParts&) = delete;
  // Clearing each package part's kept relationships drops the references that shared parts hold on
  // each other, so a cycle among them can be released. Parts without IKxPackagePart are skipped.
  ~SharedParts() {
    for (auto& [key, part] : byKey) {
      ComPtr<IKxPackagePart> packagePart;
      if (SUCCEEDED(part.As(packagePart))) packagePart->Extras().kept.clear();
    }
  }
};

// The IUnknown pointer is taken through the part's IKxPackagePart base.
template <class Part>
ComPtr<IUnknown> AsUnknown(const ComPtr<Part>& part) {
  return ComPtr<IUnknown>(static_cast<IKxPackagePart*>(part.Get()));
}

class PackageReader final : public ComObject<IXpsDocumentProvider> {
 public:
  // Content types are read first because every part made afterwards takes its type from types_.
  // OpenStart then reads up to the sequence. Both steps throw PackageError, which reaches the
  // caller of OpenPackageReader.
  PackageReader(std::shared_ptr<PackageArchive> archive, const ReaderOptions& options)
      : archive_(std::move(archive)) {
    const auto types = archive_->ContentTypesItem();
    if (!types) ThrowPackageError(kInvalidPackage, archive_->Path() + ": no [Content_Types].xml");
    types_ = ContentTypes::Parse(archive_->ReadAll(*types, kMaxMarkupBytes),
                                 archive_->Path() + ": [Content_Types].xml");
    OpenStart(options);
  }

  // Returns one part per call, and S_OK with a null *part once the package is done. A kPages step
  // that closes a document queues nothing, so the loop repeats until a part is queued or Advance
  // reports the end. A stored failure is returned by every later call without reading further.
  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override {
    if (!part) return E_POINTER;
    *part = nullptr;
    if (FAILED(failure_)) return failure_;
    failure_ = PackageBoundary(archive_->Log(), [&] {
      while (pending_.empty() && Advance()) {
      }
      if (!pending_.empty()) {
        *part = pending_.front().Detach();
        pending_.pop_front();
      }
      return S_OK;
    });
    return failure_;
  }

 private:
  // kStart queues the XPS document and the sequence. kDocuments loads the next document. kPages
  // loads one page per step and returns to kDocuments after the last one. kDone stays finished.
  enum class Stage { kStart, kDocuments, kPages, kDone };

  // Queues the next parts; false when the package has no more.
  bool Advance() {
    switch (stage_) {
      case Stage::kStart:
        pending_.push_back(AsUnknown(xpsDocument_));
        pending_.push_back(AsUnknown(sequence_));
        stage_ = Stage::kDocuments;
        return true;
      case Stage::kDocuments:
        if (nextDocument_ == documents_.size()) {
          stage_ = Stage::kDone;
          return false;
        }
        LoadDocument(documents_[nextDocument_++]);
        stage_ = Stage::kPages;
        return true;
      case Stage::kPages:
        // nextPage_ is read one ahead: LoadDocument fetched the first reference and each page step
        // fetches the next, so an empty value means the last page is loaded. Resetting pages_
        // frees that document's markup before the next document is parsed.
        if (!nextPage_) {
          pages_.reset();
          stage_ = Stage::kDocuments;
        } else {
          LoadPage(*nextPage_);
          nextPage_ = pages_->Next();
        }
        return true;
      case Stage::kDone:
        return false;
    }
    return false;
  }

  [[noreturn]] void Fail(HRESULT code, const std::string& part, const std::string& problem) const {
    archive_->Fail(code, part, problem);
  }

  // Fails with kMissingPart against the referring part. For example, a page naming an absent
  // resource is reported on the page.
  PackageItem Require(const std::string& name, const std::string& referrer) const {
    auto item = archive_->Find(name);
    if (!item) Fail(kMissingPart, referrer, "refers to missing part " + name);
    return *item;
  }

  std::string Where(const std::string& part) const { return archive_->Path() + ": " + part; }

  // A part without a relationships part simply has no relationships.
  std::vector<Relationship> RelationshipsOf(const std::string& source) const {
    const std::string relsName = RelationshipsPartName(source);
    const auto item = archive_->Find(relsName);
    if (!item) return {};
    return ParseRelationships(archive_->ReadAll(*item, kMaxMarkupBytes), source, Where(relsName));
  }

  ContentPtr ContentOf(const PackageItem& item) const { return MakeArchiveContent(archive_, item); }

  // The first internal start-part relationship of either flavour wins and sets flavour_; later
  // start-part relationships fall through to Keep. A thumbnail relationship to a present part
  // becomes the document's thumbnail. Everything else is kept on the XPS document for the writer,
  // and Keep drops relationships whose target is absent.
  void OpenStart(const ReaderOptions& options) {
    xpsDocument_ = ComPtr<XpsDocumentPart>::Attach(new XpsDocumentPart());
    std::string start;
    for (Relationship& relationship : RelationshipsOf("/")) {
      if (start.empty() && !relationship.external &&
          IsFlavourType(relationship.type, &FlavourNames::startPart)) {
        start = relationship.target;
        flavour_ = relationship.type == kOpenXpsNames.startPart ? Flavour::kOpenXps
                                                                : Flavour::kMicrosoftXps;
      } else if (relationship.type == kThumbnailRelationship && !relationship.external &&
                 archive_->Find(relationship.target)) {
        ComPtr<IUnknown> thumbnail = SharedPart(relationship.target, PartRole::kThumbnail);
        ComPtr<IPartThumbnail> typed;
        // The thumbnail is set only when the shared part exposes IPartThumbnail.
        if (SUCCEEDED(thumbnail.As(typed))) xpsDocument_->SetThumbnail(typed.Get());
      } else {
        Keep(relationship, xpsDocument_->Extras());
      }
    }
    if (start.empty())
      ThrowPackageError(
          kInvalidPackage,
          archive_->Path() + ": no XPS start part (the package holds no XPS document)");
    // The start part must exist; a failure is reported against the package relationships part.
    const PackageItem item = Require(start, "/_rels/.rels");
    sequence_ = ComPtr<FixedDocumentSequencePart>::Attach(
        new FixedDocumentSequencePart(start, types_.Lookup(start), ContentOf(item)));
    sequence_->Extras().flavour = flavour_;
    AttachRelationships(*sequence_.Get());
    // Runs after AttachRelationships, so the sequence's own ticket is already set when the job
    // ticket is merged over it or replaces it.
    if (options.jobTicket) AttachJobTicket(options.jobTicket, options.mergeJobTicket);
    // All DocumentReferences are collected here, while pages are read later, per document. An
    // empty sequence is refused before any part is handed out.
    const auto documents = OpenReferences(item, "FixedDocumentSequence", "DocumentReference");
    while (auto reference = documents->Next()) documents_.push_back(std::move(*reference));
    if (documents_.empty()) Fail(kInvalidPackage, start, "the sequence holds no documents");
  }

  // Merges only when a merge function is given and the sequence already has a ticket. A
  // PackageError thrown by the merge is rethrown naming the package and that ticket part. The
  // result becomes a new PrintTicketPart set as the sequence's ticket.
  void AttachJobTicket(ContentPtr ticket, const decltype(ReaderOptions::mergeJobTicket)& merge) {
    ComPtr<IPartPrintTicket> own;
    if (merge && SUCCEEDED(sequence_->GetPrintTicket(own.ReleaseAndGetAddressOf())) && own) {
      try {
        ticket = merge(own.Get(), ticket);
      } catch (const PackageError& error) {
        ThrowPackageError(error.hr, Where(NameOfPart(own.Get())) + ": " + error.message);
      }
    }
    std::string name = "/Metadata/Job_PT.xml";
    // Picks a name that no archive part has: /Metadata/Job_PT.xml first, then
    // /Metadata/Job_PT_1.xml, _2 and so on.
    for (unsigned n = 1; archive_->Find(name); ++n)
      name = "/Metadata/Job_PT_" + std::to_string(n) + ".xml";
    auto part = ComPtr<PrintTicketPart>::Attach(
        new PrintTicketPart(name, std::string(content_type::kPrintTicket), std::move(ticket)));
    sequence_->SetPrintTicket(part.Get());
  }

  // The whole markup part, up to kMaxMarkupBytes, is read into the ReferenceReader, which then
  // walks it one reference at a time.
  std::unique_ptr<ReferenceReader> OpenReferences(const PackageItem& item, std::string_view root,
                                                  std::string_view element) const {
    return std::make_unique<ReferenceReader>(archive_->ReadAll(item, kMaxMarkupBytes), item, root,
                                             element, Where(item.name));
  }

  // Makes the document part, keeps its reference attributes, and attaches its relationships and
  // print ticket. It then opens its PageContent list and reads the first page ahead. A document
  // without pages is refused. The document is queued ahead of its pages and their resources.
  void LoadDocument(const Reference& reference) {
    const PackageItem item = Require(reference.name, sequence_->Name());
    auto document = ComPtr<FixedDocumentPart>::Attach(
        new FixedDocumentPart(reference.name, types_.Lookup(reference.name), ContentOf(item)));
    document->Extras().referenceAttributes = reference.attributes;
    AttachRelationships(*document.Get());
    pages_ = OpenReferences(item, "FixedDocument", "PageContent");
    nextPage_ = pages_->Next();
    if (!nextPage_) Fail(kInvalidPackage, reference.name, "the document has no pages");
    currentDocument_ = reference.name;
    pending_.push_back(AsUnknown(document));
  }

  void LoadPage(const Reference& reference) {
    const PackageItem item = Require(reference.name, currentDocument_);
    const std::string type = types_.Lookup(reference.name);
    // The content type must be exactly the fixed-page type.
    if (type != content_type::kFixedPage)
      Fail(kInvalidPackage, reference.name, "is not a fixed page (content type \"" + type + "\")");
    auto page =
        ComPtr<FixedPagePart>::Attach(new FixedPagePart(reference.name, type, ContentOf(item)));
    // A stored entry is marked not compressed, which the writer maps to deflate level 0.
    if (item.stored) page->SetPartCompression(Compression_NotCompressed);
    PartExtras& extras = page->Extras();
    extras.referenceAttributes = reference.attributes;
    extras.referenceMarkup = reference.markup;
    // Internal required-resource relationships become resources, and every other relationship goes
    // through AttachRelationship. Each resource must exist and must not be the page itself.
    for (const Relationship& relationship : RelationshipsOf(reference.name)) {
      if (relationship.external ||
          !IsFlavourType(relationship.type, &FlavourNames::requiredResource)) {
        AttachRelationship(*page.Get(), relationship);
        continue;
      }
      Require(relationship.target, reference.name);
      if (PartNameKey(relationship.target) == PartNameKey(reference.name))
        Fail(kInvalidPackage, reference.name, "is its own resource");
      ComPtr<IUnknown> resource = SharedPart(relationship.target, PartRole::kResource);
      page->AddResource(relationship.target, resource);
      // Each resource is queued once, by key, the first time a page names it. It is always queued
      // ahead of that page, since the page is pushed after this loop.
      if (sent_.insert(PartNameKey(relationship.target)).second) pending_.push_back(resource);
    }
    pending_.push_back(AsUnknown(page));
  }

  template <class Part>
  void AttachRelationships(Part& part) {
    for (const Relationship& relationship : RelationshipsOf(part.Name()))
      AttachRelationship(part, relationship);
  }

  // A print ticket becomes the part's ticket; anything else is kept for the writer.
  template <class Part>
  void AttachRelationship(Part& part, const Relationship& relationship) {
    // External relationships and relationships of other types are kept. A ticket target must exist
    // and must not have the sequence, document or page content type.
    if (relationship.external || !IsFlavourType(relationship.type, &FlavourNames::printTicket)) {
      Keep(relationship, part.Extras());
      return;
    }
    Require(relationship.target, part.Name());
    const std::string type = types_.Lookup(relationship.target);
    if (type == content_type::kFixedDocumentSequence || type == content_type::kFixedDocument ||
        type == content_type::kFixedPage)
      Fail(kInvalidPackage, relationship.target,
           "is no print ticket (the ticket of " + part.Name() + ")");
    ComPtr<IPartPrintTicket> ticket;
    // The part gets a ticket only when the shared part exposes IPartPrintTicket.
    if (SUCCEEDED(SharedPart(relationship.target, PartRole::kTicket).As(ticket)))
      part.SetPrintTicket(ticket.Get());
  }

  // Relationships to parts the package lacks are dropped: nothing of the document depends on
  // them (a missing thumbnail or document outline).
  void Keep(const Relationship& relationship, PartExtras& extras) {
    // An external target keeps its URI. An internal target becomes a shared part object, so the
    // writer can write it along with its own relationships.
    KeptRelationship kept{relationship.id, relationship.type, {}, nullptr};
    if (relationship.external) {
      kept.externalTarget = relationship.target;
    } else if (archive_->Find(relationship.target)) {
      kept.target = SharedPart(relationship.target, PartRole::kOther);
    } else {
      return;
    }
    extras.kept.push_back(std::move(kept));
  }

  enum class PartRole { kResource, kTicket, kThumbnail, kOther };

  // One object per part name, whatever refers to it; made with its own relationships kept.
  // Those relationships are followed here, in a loop, not by recursion: a chain of resources
  // referring to each other may be as long as the package has parts.
  ComPtr<IUnknown> SharedPart(const std::string& name, PartRole role) {
    // The first call for a key builds the part, and later calls return that same object whatever
    // their role. The first reference's role therefore decides the part's class.
    const std::string key = PartNameKey(name);
    if (const auto found = shared_.byKey.find(key); found != shared_.byKey.end())
      return found->second;
    // Every caller checks first that the part exists, through Require or through Find on the
    // target.
    const PackageItem item = *archive_->Find(name);
    std::string type = types_.Lookup(name);
    if (type.empty()) Fail(kInvalidPackage, name, "has no content type");
    if (type == content_type::kObfuscatedFont && !ObfuscationKeyOf(name))
      Fail(kInvalidPackage, name, "obfuscated font whose name is not a GUID");
    ComPtr<IUnknown> part = MakePart(item, std::move(type), role);
    // Registered before its relationships are followed, so a relationship back to this part finds
    // it in byKey and stops there.
    shared_.byKey.emplace(key, part);
    unlinked_.push_back({item.name, part});
    // Only the outermost call runs the loop. A SharedPart call made from Keep inside the loop only
    // registers its part in unlinked_, and the running loop takes it up. For example, with A → B →
    // A: A is made and linked, Keep makes B and pushes it, and B's relationship to A then finds A
    // in byKey.
    if (!linking_) {
      linking_ = true;
      while (!unlinked_.empty()) {
        const auto [source, next] = std::move(unlinked_.back());
        // Popped before its relationships are followed, since Keep below may push new entries.
        unlinked_.pop_back();
        ComPtr<IKxPackagePart> packagePart;
        next.As(packagePart);
        // Relationships of resources (a remote dictionary's images) are kept for the writer.
        for (const Relationship& relationship : RelationshipsOf(source))
          Keep(relationship, packagePart->Extras());
      }
      linking_ = false;
    }
    return part;
  }

  // Tickets and thumbnails get their own classes. Every other role goes through
  // CreateResourcePart, which is also told whether the entry is stored.
  ComPtr<IUnknown> MakePart(const PackageItem& item, std::string type, PartRole role) const {
    if (role == PartRole::kTicket)
      return AsUnknown(ComPtr<PrintTicketPart>::Attach(
          new PrintTicketPart(item.name, std::move(type), ContentOf(item))));
    if (role == PartRole::kThumbnail)
      return AsUnknown(ComPtr<ThumbnailPart>::Attach(
          new ThumbnailPart(item.name, std::move(type), ContentOf(item))));
    return CreateResourcePart(item.name, std::move(type), ContentOf(item), item.stored);
  }

  std::shared_ptr<PackageArchive> archive_;
  ContentTypes types_;
  Flavour flavour_ = Flavour::kMicrosoftXps;
  ComPtr<XpsDocumentPart> xpsDocument_;
  ComPtr<FixedDocumentSequencePart> sequence_;
  // Every DocumentReference of the sequence, read once by OpenStart.
  std::vector<Reference> documents_;
  std::size_t nextDocument_ = 0;
  // The referrer named when a page of this document is missing.
  std::string currentDocument_;
  std::unique_ptr<ReferenceReader> pages_;  // of the current document
  std::optional<Reference> nextPage_;
  Stage stage_ = Stage::kStart;
  std::deque<ComPtr<IUnknown>> pending_;
  SharedParts shared_;
  // Shared parts whose relationships are still to be followed, and whether that loop runs.
  std::vector<std::pair<std::string, ComPtr<IUnknown>>> unlinked_;
  bool linking_ = false;
  std::unordered_set<std::string> sent_;  // resources handed out, by key
  // The first failure; once it is set, GetXpsPart only returns it.
  HRESULT failure_ = S_OK;
};

}  // namespace

// Archive and structure errors both throw here as PackageError, before a provider exists. Only
// later errors become HRESULTs from GetXpsPart.
ComPtr<IXpsDocumentProvider> OpenPackageReader(const std::string& path,
                                               std::shared_ptr<ErrorLog> log,
                                               const ReaderOptions& options) {
  auto archive = PackageArchive::Open(path, std::move(log), options.inflateBudget);
  return ComPtr<IXpsDocumentProvider>::Attach(new PackageReader(std::move(archive), options));
}

}  // namespace kx::xps
