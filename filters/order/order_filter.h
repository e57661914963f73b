// OrderFilter: puts the pages of a booklet job into imposition order (kxorder). Holds the pages
// of the booklet being collected (the whole job, one set of sheets, or the pages up to a change
// of DivideCondition) as references, pads them with blank pages to a multiple of four and sends
// them so that each consecutive pair is one side of a folded sheet. Jobs that are no booklet
// pass through part by part. All hooks run on the part loop's thread.
#pragma once

#include <cstddef>
#include <vector>

#include "divide_condition_watch.h"
#include "pad_page_names.h"
#include "xps_filter_base.h"

namespace kx {

class OrderFilter : public XpsFilterBase {
 public:
  OrderFilter() : divideConditionWatch_(privateNamespace_.Get()) {}

 protected:
  HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  HRESULT OnFixedDocument(IFixedDocument* document) override;
  HRESULT OnFixedPage(IFixedPage* page) override;
  HRESULT OnEndOfStream() override;

  // Reads binding and duplex from the ticket and decides the booklet mode; S_FALSE when a
  // setting is absent. A failure leaves the settings in force as they were.
  HRESULT ReadOrderSettings(IXMLDOMDocument2* ticket);
  // Pads the pending pages to a multiple of four and sends them in booklet order. A flush that
  // cannot pad to an even count sends nothing and keeps the pages pending.
  HRESULT FlushBooklet();

  std::vector<ComPtr<IFixedPage>> pendingPages_;
  BOOL forwardDocuments_ = 1;
  int orderMode_ = 0;
  int bindingOption_ = 0;
  int bookletMethod_ = 0;
  int sheetsPerSet_ = 5;
  int duplexMode_ = 0;
  DivideConditionWatch divideConditionWatch_;

 private:
  // The pages of one set when dividing into sets; 0 when every page goes into one set (no
  // division, or a set size that is no positive count of sheets).
  std::size_t PagesPerSet() const;
  // Appends pad pages modelled on the first pending page until the count is a multiple of
  // four. The result is the last attempt's; failure: the first failure seen.
  HRESULT AddPadPages(HRESULT* failure);

  PadPageNames padPageNames_;
};

}  // namespace kx
