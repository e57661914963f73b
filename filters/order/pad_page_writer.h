// PadPageWriter: the SAX content handler that turns a model page's markup into a blank page of
// the same size: the XML declaration and the model's FixedPage element with all its
// attributes, empty. Every other event is dropped. Writes through the rewriter base's buffered
// UTF-8 text to the new page's stream; one per pad page, on one thread.
#pragma once

#include "page_markup_rewriter.h"

namespace kx {

class PadPageWriter final : public PageMarkupRewriter {
 public:
  using PageMarkupRewriter::PageMarkupRewriter;

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                         const WCHAR* localName, int localNameLength,
                                         const WCHAR* qName, int qNameLength,
                                         ISAXAttributes* attributes) override;

  // Whether the markup had a FixedPage element: without one the pad page is no page.
  bool WrotePage() const { return pageWritten_; }

 private:
  TextBuffer out_;
  bool pageWritten_ = false;
};

}  // namespace kx
