// FinisherPageRewriter: rewrites a page into its own write stream as a finished sheet side.
// The FixedPage keeps its attributes, its Width and Height (exchanged when the page is turned)
// and its BleedBox and ContentBox (moved with the content); its children go into a Canvas with
// the page's transform and, for cut-out marks, a Canvas clipped to the printable area, after
// which the marks are drawn. FixedPage.Resources becomes Canvas.Resources.
//
// A page whose root is not a FixedPage with a positive, finite Width and Height fails with
// kInvalidPageSize before anything of its FixedPage is written. Borrows the settings, which
// must outlive it; one page, one thread.
#pragma once

#include <string>

#include "element_copy_rules.h"
#include "finisher_settings.h"
#include "page_markup_rewriter.h"

namespace kx {

// ERROR_INVALID_DATA: the page cannot be turned, having no usable size.
inline constexpr HRESULT kInvalidPageSize = HRESULT_FROM_WIN32(13);

class FinisherPageRewriter final : public PageMarkupRewriter {
 public:
  FinisherPageRewriter(IPrintWriteStream* stream, const FinisherSettings& settings)
      : PageMarkupRewriter(stream), settings_(settings) {}

  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                         const WCHAR* localName, int localNameLength,
                                         const WCHAR* qName, int qNameLength,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* namespaceUri, int namespaceUriLength,
                                       const WCHAR* localName, int localNameLength,
                                       const WCHAR* qName, int qNameLength) override;

 private:
  // Runs build on an empty buffer and emits what it wrote; a failure of build (returned or
  // thrown) is the result, and nothing of the event is written.
  template <class Build>
  HRESULT EmitBuilt(Build build);
  HRESULT StartPage(TextBuffer& out, std::u16string_view name, ISAXAttributes* attributes);
  void EndPage(TextBuffer& out);
  std::u16string_view InCanvas(std::u16string_view name) const;

  const FinisherSettings& settings_;
  ElementCopyRules rules_;
  TextBuffer out_;
  int depth_ = 0;
  bool transformCanvasOpen_ = false;
  bool clipCanvasOpen_ = false;
};

}  // namespace kx
