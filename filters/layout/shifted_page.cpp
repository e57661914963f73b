/*
 * Rewrites a page's markup in place through an InPlacePageRewriter that takes transform and clip
 * from the placement.
 */
#include "shifted_page.h"

#include "in_place_page_rewriter.h"
#include "rewrite_page.h"

namespace kx {

HRESULT ShiftPageInPlace(IFixedPage* page, CanvasPlacement& placement) {
  return RewritePageInPlace(page, [&](IPrintWriteStream* stream) {
    return ComPtr<PageMarkupRewriter>::Attach(new InPlacePageRewriter(stream, placement));
  });
}

}  // namespace kx
