/*
 * Builds part objects of the right kind, either from a content type or from the interface id a
 * filter asks for. CreateResourcePart picks the class from the content type of a part that already
 * has content. CreateEmptyPart validates the name and has NewPartOfKind make an empty part for the
 * requested interface. It then pairs the part with a write stream whose callback later sets the
 * part's content. Image and thumbnail types come from the name's extension through
 * kExtensionTypes, and parts made for filters are switched from normal to fast deflate.
 */
#include "part_factory.h"

#include <utility>

#include "fixed_page.h"
#include "part_name.h"
#include "part_write_stream.h"
#include "resource_parts.h"

namespace kx::xps {
namespace {

// Scanned in order with exact matches, and every key is lower case, so callers lower the extension
// first. For example "/Resources/a.JPG" gives "JPG", which PartNameKey turns into "jpg" and then
// "image/jpeg".
constexpr std::pair<std::string_view, std::string_view> kExtensionTypes[] = {
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"wdp", "image/vnd.ms-photo"},
    {"jxr", "image/vnd.ms-photo"},
    {"odttf", content_type::kObfuscatedFont},
    {"ttf", content_type::kFont},
    {"otf", content_type::kFont},
    {"icc", content_type::kColorProfile},
    {"icm", content_type::kColorProfile},
    {"dict", content_type::kResourceDictionary},
    {"fpage", content_type::kFixedPage},
    {"rels", content_type::kRelationships},
};

// The two standard font types plus two x-font aliases count as fonts; any other type makes
// CreateResourcePart fall through to the image and later checks.
bool IsFontType(std::string_view type) {
  return type == content_type::kFont || type == content_type::kObfuscatedFont ||
         type == "application/x-font-ttf" || type == "application/x-font-otf";
}

template <class Part>
ComPtr<IUnknown> Wrap(Part* part, bool stored) {
  // Only a stored part is forced to no compression, so every other part keeps whatever compression
  // its class starts with.
  if (stored) part->SetPartCompression(Compression_NotCompressed);
  return ComPtr<IUnknown>::Attach(static_cast<IKxPackagePart*>(part));
}

// A new part of the kind riid names, with no content yet.
ComPtr<IUnknown> NewPartOfKind(REFIID riid, std::string name) {
  // The extension is lowered before the lookup, so "/a.PNG" gives "image/png" while "/a.bmp" gives
  // the octet-stream type. Only the font, image and thumbnail branches use this value.
  const std::string type(ContentTypeForExtension(PartNameKey(PartExtension(name))));
  if (IsEqualIID(riid, IID_IFixedPage))
    return Wrap(new FixedPagePart(std::move(name), std::string(content_type::kFixedPage),
                                  MakeBufferContent({})),
                false);
  if (IsEqualIID(riid, IID_IPartPrintTicket))
    return Wrap(new PrintTicketPart(std::move(name), std::string(content_type::kPrintTicket),
                                    MakeBufferContent({})),
                false);
  if (IsEqualIID(riid, IID_IPartFont))
    return Wrap(
        new FontPart(std::move(name), IsFontType(type) ? type : std::string(content_type::kFont),
                     MakeBufferContent({}), false),
        false);
  if (IsEqualIID(riid, IID_IPartImage))
    return Wrap(new ImagePart(std::move(name), type, MakeBufferContent({})), false);
  if (IsEqualIID(riid, IID_IPartColorProfile))
    return Wrap(new ColorProfilePart(std::move(name), std::string(content_type::kColorProfile),
                                     MakeBufferContent({})),
                false);
  if (IsEqualIID(riid, IID_IPartResourceDictionary))
    return Wrap(
        new ResourceDictionaryPart(std::move(name), std::string(content_type::kResourceDictionary),
                                   MakeBufferContent({})),
        false);
  if (IsEqualIID(riid, IID_IPartThumbnail))
    return Wrap(new ThumbnailPart(std::move(name), type, MakeBufferContent({})), false);
  // Any other interface id yields no part, which CreateEmptyPart reports as E_NOINTERFACE.
  return nullptr;
}

}  // namespace

// The first exact match wins. An empty or unlisted extension falls through to the octet-stream
// type.
std::string_view ContentTypeForExtension(std::string_view extension) {
  for (const auto& [known, type] : kExtensionTypes)
    if (known == extension) return type;
  return content_type::kOctetStream;
}

ComPtr<IUnknown> CreateResourcePart(std::string name, std::string contentType, ContentPtr content,
                                    bool stored) {
  if (IsFontType(contentType)) {
    const bool obfuscated = contentType == content_type::kObfuscatedFont;
    return Wrap(
        new FontPart(std::move(name), std::move(contentType), std::move(content), obfuscated),
        stored);
  }
  // Any image subtype becomes an ImagePart, including ones absent from kExtensionTypes.
  if (contentType.starts_with("image/"))
    return Wrap(new ImagePart(std::move(name), std::move(contentType), std::move(content)), stored);
  if (contentType == content_type::kColorProfile)
    return Wrap(new ColorProfilePart(std::move(name), std::move(contentType), std::move(content)),
                stored);
  if (contentType == content_type::kResourceDictionary)
    return Wrap(
        new ResourceDictionaryPart(std::move(name), std::move(contentType), std::move(content)),
        stored);
  return Wrap(new OtherPart(std::move(name), std::move(contentType), std::move(content)), stored);
}

HRESULT CreateEmptyPart(const WCHAR* uri, REFIID riid, void** part, IPrintWriteStream** stream) {
  // Both out pointers are cleared before any work, so every failure after this point leaves them
  // null.
  if (!uri || !part || !stream) return E_POINTER;
  *part = nullptr;
  *stream = nullptr;
  return HResultBoundary([&] {
    std::string name = Utf16ToUtf8(uri);
    // The check runs on the UTF-8 form, the same form the part stores.
    if (!IsValidPartName(name)) return E_INVALIDARG;
    ComPtr<IUnknown> created = NewPartOfKind(riid, std::move(name));
    if (!created) return E_NOINTERFACE;
    ComPtr<IKxPackagePart> target;
    created.As(target);
    ComPtr<IPartBase> base;
    if (SUCCEEDED(created.As(base))) PreferFastDeflate(base.Get());
    // The callback holds its own ComPtr to the part, so the part outlives the caller's reference
    // for as long as the stream exists.
    ComPtr<IPrintWriteStream> writer = CreatePartWriteStream(
        [target](ContentPtr content) { target->SetContent(std::move(content)); });
    const HRESULT hr = created->QueryInterface(riid, part);
    // On failure, writer is released here and *stream stays null, so the caller gets neither a
    // part nor a stream.
    if (FAILED(hr)) return hr;
    *stream = writer.Detach();
    return S_OK;
  });
}

void PreferFastDeflate(IPartBase* part) {
  EXpsCompressionOptions compression = Compression_Normal;
  // A failed query leaves the part untouched, and only Normal is lowered, so NotCompressed and the
  // other levels stay as they are.
  if (SUCCEEDED(part->GetPartCompression(&compression)) && compression == Compression_Normal)
    part->SetPartCompression(Compression_Fast);
}

}  // namespace kx::xps
