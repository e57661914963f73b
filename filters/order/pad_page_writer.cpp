#include "pad_page_writer.h"

#include "element_copy_rules.h"
#include "kx/hresult_error.h"
#include "page_element.h"

namespace kx {

HRESULT PadPageWriter::startDocument() {
  return HResultBoundary([&] {
    out_.Assign(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return Emit(out_);
  });
}

HRESULT PadPageWriter::startElement(const WCHAR*, int, const WCHAR* localName, int localNameLength,
                                    const WCHAR* qName, int qNameLength,
                                    ISAXAttributes* attributes) {
  // Only the page element counts; a second one (markup no page has) would make two roots.
  if (pageWritten_ || NameOf(localName, localNameLength) != kFixedPage) return S_OK;
  return HResultBoundary([&] {
    out_.Assign(u"<");
    out_.Append(NameOf(qName, qNameLength));
    // Values arrive with references resolved: escaped again, so that the page stays markup.
    ElementCopyRules::AppendAttributes(out_, attributes);
    out_.Append(u"/>");
    pageWritten_ = true;
    return Emit(out_);
  });
}

}  // namespace kx
