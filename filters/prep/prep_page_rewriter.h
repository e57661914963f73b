// PrepPageRewriter: writes a page back into its own stream with the scaling canvas around its
// content and the overlays drawn on it. The FixedPage gets the scaled page size and loses its
// ContentBox and BleedBox; FixedPage.Resources become the Canvas.Resources of a Canvas that
// holds the page's content. Borrows the overlays and the scaling plan (any may be null) for one
// page parse on the part loop's thread.
#pragma once

#include "element_copy_rules.h"
#include "overlay.h"
#include "page_markup_rewriter.h"
#include "page_scaler.h"

namespace kx {

class PrepPageRewriter final : public PageMarkupRewriter {
 public:
  PrepPageRewriter(IPrintWriteStream* stream, Overlay* watermark, Overlay* headerFooter,
                   PageScaler* scaler, const float imageableArea[4]);

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                         const WCHAR* localName, int localNameLength,
                                         const WCHAR* qName, int qNameLength,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                       const WCHAR* localName, int localNameLength,
                                       const WCHAR* qName, int qNameLength) override;

 private:
  // The FixedPage start tag, the scaling canvas and what is drawn behind the content.
  HRESULT StartPage(TextBuffer& out, ISAXAttributes* attributes);
  HRESULT EndPage(TextBuffer& out);
  // Runs build on the event's buffer and emits it; a failure emits nothing.
  template <class Build>
  HRESULT EmitEvent(Build build);

  Overlay* watermark_;
  Overlay* headerFooter_;
  PageScaler* scaler_;
  float imageableArea_[4];
  ElementCopyRules rules_;
  bool resourcesCanvasOpen_ = false;
  TextBuffer event_;
};

}  // namespace kx
