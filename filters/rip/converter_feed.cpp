/*
 * Feeds the SAX events of one page's markup to the converter library's entry points. startDocument
 * checks that the library loaded and that the job is still live; for a page feed it also registers
 * the resource callbacks and the page device. startElement and endElement pass names and values
 * through EightBitText. They also track the one element just opened, so that its end can use
 * endCurElem. A ResourceDictionary with a Source is remembered, and at its end a nested feed
 * parses the named part into the same context. Job deletion is also checked after each element
 * ending in ImageBrush.
 */
#include "converter_feed.h"

#include "kx/hresult_error.h"
#include "resource_functions.h"
#include "rewrite_page.h"
#include "sequential_read_adapter.h"

namespace kx {
namespace {

constexpr std::u16string_view kUnicodeString = u"UnicodeString";
constexpr std::u16string_view kResourceDictionary = u"ResourceDictionary";
constexpr std::u16string_view kSource = u"Source";
constexpr std::u16string_view kImageBrush = u"ImageBrush";
constexpr HRESULT kJobCancelled = HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);

}  // namespace

ConverterFeed::ConverterFeed(IFixedPage* page, const PageDevice& device, void* job, void* context,
                             bool pageSetUp, std::u16string_view printerName, DWORD jobId)
    : PageMarkupRewriter(nullptr),
      page_(page),
      pageSetUp_(pageSetUp),
      device_(device),
      job_(job),
      context_(context) {
  // Without a printer name no spooler query exists, so every job-deletion check is skipped;
  // dictionary feeds pass an empty name.
  if (!printerName.empty()) spoolerJob_ = std::make_unique<SpoolerJobQuery>(printerName, jobId);
}

HRESULT ConverterFeed::startDocument() {
  // The library check comes first, before any converter entry point is called.
  if (!converter_.Loaded()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  // A job deleted in the spooler stops at the next page, whatever the page holds.
  if (spoolerJob_ && spoolerJob_->Deleting()) return kJobCancelled;
  // A dictionary feed skips the setup and keeps whatever the page feed gave the shared context.
  if (!pageSetUp_) return S_OK;
  converter_.setConvResApi(context_, page_.Get(), GetXPSFontData, GetXPSICCData, GetXPSImageData,
                           nullptr, nullptr);
  const PageDevice& d = device_;
  converter_.setPageDevice(context_, 1, 1, d.width, d.height, 0, 0, d.width, d.height,
                           d.resolutionX, d.resolutionY, d.rotationCode, 0, 4, 100, d.height,
                           d.height, d.planesCode, d.outputPlanes, d.bitsPerPixel);
  return S_OK;
}

HRESULT ConverterFeed::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                    int qNameLength, ISAXAttributes* attributes) {
  // Null pointers and empty names are rejected before anything reaches the converter.
  if (!qName || !attributes) return E_POINTER;
  if (qNameLength < 1) return E_INVALIDARG;
  return HResultBoundary([&] {
    return StartElement({qName, static_cast<std::size_t>(qNameLength)}, attributes);
  });
}

HRESULT ConverterFeed::StartElement(std::u16string_view name, ISAXAttributes* attributes) {
  // The name is recorded before startElem is called, so EndElement can tell whether an end belongs
  // to this element.
  currentElement_.assign(name);
  if (!converter_.startElem(name_.From(name), context_)) return E_FAIL;
  elementOpen_ = true;

  int count = 0;
  attributes->getLength(&count);
  HRESULT result = S_OK;
  const bool dictionary = name == kResourceDictionary;
  // Attributes are walked last to first.
  for (int index = count - 1; index >= 0; --index) {
    const WCHAR* attributeName = nullptr;
    int attributeNameLength = 0;
    const WCHAR *uri = nullptr, *localName = nullptr;
    int uriLength = 0, localNameLength = 0;
    result = attributes->getName(index, &uri, &uriLength, &localName, &localNameLength,
                                 &attributeName, &attributeNameLength);
    const WCHAR* value = nullptr;
    int valueLength = 0;
    // An attribute whose name or value cannot be read is skipped. result keeps the last getName
    // result, which comes from index 0, so a failure there is what StartElement returns.
    if (FAILED(result) || FAILED(attributes->getValue(index, &value, &valueLength))) continue;
    const std::u16string_view attribute(attributeName,
                                        static_cast<std::size_t>(attributeNameLength));
    const std::u16string_view text(value, static_cast<std::size_t>(valueLength));

    int accepted = 0;
    if (attribute == kUnicodeString) {
      // UnicodeString keeps its UTF-16 text, copied so that it is terminated. Other values go
      // through value_, where non-Latin-1 text becomes empty. name_ and value_ are separate
      // buffers, so both pointers stay valid within one call.
      const std::u16string terminated(text);  // the converter reads up to the terminator
      accepted = converter_.readAtt(name_.From(attribute), terminated.c_str(), context_);
    } else {
      accepted = converter_.readAtt(name_.From(attribute), value_.From(text), context_);
    }
    if (!accepted) return E_FAIL;
    // A dictionary's Source is remembered for its end; a second Source on the same element
    // overwrites the first.
    if (dictionary && attribute == kSource) {
      sourceSeen_ = true;
      dictionarySource_.assign(text);
    }
  }
  return result;
}

HRESULT ConverterFeed::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName,
                                  int qNameLength) {
  if (!qName) return E_POINTER;
  return HResultBoundary([&] {
    // A negative length is clamped to zero, giving an empty name.
    return EndElement({qName, static_cast<std::size_t>(qNameLength > 0 ? qNameLength : 0)});
  });
}

HRESULT ConverterFeed::EndElement(std::u16string_view name) {
  // An end matching the element just opened uses endCurElem, as for <Path/>. The end of a parent
  // after a child, such as </Canvas>, goes to endElem by name.
  const int ended = name == currentElement_ && elementOpen_
                        ? converter_.endCurElem(context_)
                        : converter_.endElem(name_.From(name), context_);
  // The deletion check follows the converter's end call and comes before its result is looked at.
  // On cancellation elementOpen_ is left as it was.
  if (JobDeleted(name)) return kJobCancelled;
  if (!ended) {
    elementOpen_ = false;
    return E_FAIL;
  }
  if (sourceSeen_ && name == kResourceDictionary) {
    // The nested feed's result is ignored; clearing sourceSeen_ ensures that each dictionary is
    // fed only once.
    FeedResourceDictionary(dictionarySource_);
    sourceSeen_ = false;
  }
  elementOpen_ = false;
  return S_OK;
}

bool ConverterFeed::JobDeleted(std::u16string_view endedElement) const {
  // Any name ending in "ImageBrush" qualifies, including the bare name. The printer must be open
  // before Deleting is asked.
  return endedElement.size() > kImageBrush.size() - 1 && endedElement.ends_with(kImageBrush) &&
         spoolerJob_ && spoolerJob_->PrinterOpen() && spoolerJob_->Deleting();
}

HRESULT ConverterFeed::FeedResourceDictionary(const std::u16string& source) {
  if (!page_) return E_POINTER;
  if (source.empty()) return E_INVALIDARG;
  ComPtr<IUnknown> part;
  HRESULT hr = page_->GetPagePart(source.c_str(), part.ReleaseAndGetAddressOf());
  ComPtr<IPartResourceDictionary> dictionary;
  if (SUCCEEDED(hr)) hr = part.As(dictionary);
  ComPtr<IPrintReadStream> stream;
  if (SUCCEEDED(hr)) hr = dictionary->GetStream(stream.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // The nested feed shares job_ and context_, but with pageSetUp false and no printer name, so it
  // neither resets the device nor polls the spooler.
  auto feed = ComPtr<ConverterFeed>::Attach(
      new ConverterFeed(page_.Get(), PageDevice{}, job_, context_, false, u"", 0));
  auto adapter = MakeComObject<SequentialReadAdapter>(stream.Get());
  // The part is parsed synchronously into the nested feed, through a sequential reader over the
  // dictionary stream.
  return ParseMarkup(adapter.Get(), feed.Get());
}

}  // namespace kx
