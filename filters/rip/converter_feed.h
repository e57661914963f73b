// ConverterFeed: the SAX content handler that hands a page's markup, element by element, to the
// maker's converter library. At the start of a page it gives the converter the resource
// functions and the page device; each element arrives as its name and its attributes (last to
// first), each end as the end of the current element or of a named one. A ResourceDictionary
// whose Source names another part is followed by that part's markup, fed into the same
// converter context. The page stops when the spooler reports the job as being deleted.
//
// One feed per page (or per remote dictionary), on the rip filter's thread; it loads the
// converter library for its life and holds a reference to the page.
#pragma once

#include <memory>
#include <string>

#include "converter_library.h"
#include "eight_bit_text.h"
#include "page_markup_rewriter.h"
#include "spooler_job_query.h"

namespace kx {

// The page device the converter renders into.
struct PageDevice {
  int width = 0;  // media, microns
  int height = 0;
  int resolutionX = 0;  // dots per inch
  int resolutionY = 0;
  int rotationCode = 0;  // page_device_codes.h
  int planesCode = 0;
  int outputPlanes = 0;
  int bitsPerPixel = 0;
};

class ConverterFeed final : public PageMarkupRewriter {
 public:
  // A page feed (pageSetUp) sets the page device; a dictionary feed gets a zero device, no
  // printer name and job id 0.
  ConverterFeed(IFixedPage* page, const PageDevice& device, void* job, void* context,
                bool pageSetUp, std::u16string_view printerName, DWORD jobId);

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                         const WCHAR* localName, int localNameLength,
                                         const WCHAR* qName, int qNameLength,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                       const WCHAR* localName, int localNameLength,
                                       const WCHAR* qName, int qNameLength) override;

 private:
  ~ConverterFeed() override = default;

  HRESULT StartElement(std::u16string_view name, ISAXAttributes* attributes);
  HRESULT EndElement(std::u16string_view name);
  // Feeds the part named by source into the same converter context; its own result is not
  // the page's.
  HRESULT FeedResourceDictionary(const std::u16string& source);
  // At the end of an image brush: the job deleted in the spooler stops the page.
  bool JobDeleted(std::u16string_view endedElement) const;

  ComPtr<IFixedPage> page_;
  ConverterLibrary converter_;
  std::u16string currentElement_;
  bool elementOpen_ = false;
  std::u16string dictionarySource_;
  bool sourceSeen_ = false;
  bool pageSetUp_;
  PageDevice device_;
  void* job_;
  void* context_;
  std::unique_ptr<SpoolerJobQuery> spoolerJob_;  // null for a dictionary feed
  EightBitText name_;
  EightBitText value_;
};

}  // namespace kx
