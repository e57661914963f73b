// PrepFilter: prepares pages for the filters after it (kxprep): scales them as the job's
// tickets ask, draws the overlays on them, and rewrites the job, document and page tickets so
// that no scaling request is left and the paper is the one the pages were scaled to. Owns the
// job's resource part cache; all hooks run on the part loop's thread.
#pragma once

#include "imageable_area_memo.h"
#include "overlay_job_cache.h"
#include "resource_part_cache.h"
#include "xps_filter_base.h"

namespace kx {

class PrepSettings;

class PrepFilter : public XpsFilterBase {
 public:
  PrepFilter() = default;

 protected:
  HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  HRESULT OnFixedDocument(IFixedDocument* document) override;
  HRESULT OnFixedPage(IFixedPage* page) override;

 private:
  // The job or document ticket with its scaling request carried out, as a new ticket part
  // "SC_JOB" or "SC_DOC" attached through attach; only for a part that has a ticket of its
  // own. Every failure leaves the part's ticket as it was.
  template <class Attach>
  void RewriteScopeTicket(int scope, bool hasTicket, const char16_t* tag, Attach attach);
  HRESULT RewritePage(IFixedPage* page, PrepSettings& settings);

  ResourcePartCache resourceParts_;
  ImageableAreaMemo imageableAreas_;
  OverlayJobCache overlayCache_;
};

}  // namespace kx
