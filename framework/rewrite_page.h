// RewritePage: streams a page's markup through the SAX reader into a rewriter.
#pragma once

#include <functional>

#include "filterpipeline.h"
#include "msxml6.h"
#include "page_markup_rewriter.h"

namespace kx {

// The parse result: a rewriter's failure stops the parse and is returned. The caller then
// finishes the rewriter (PageMarkupRewriter::Finish) before closing the output.
HRESULT RewritePage(IFixedPage* page, ISAXContentHandler* rewriter);

// Rewrites the page into its own write stream: GetWriteStream, the rewriter that make gives for
// that stream, RewritePage, the rewriter finished, the stream closed whatever the outcome. The
// result is the first failure of these.
HRESULT RewritePageInPlace(
    IFixedPage* page, const std::function<ComPtr<PageMarkupRewriter>(IPrintWriteStream*)>& make);

// Parses source (an ISequentialStream or IStream) into handler with a new SAXXMLReader60.
HRESULT ParseMarkup(IUnknown* source, ISAXContentHandler* handler);

}  // namespace kx
