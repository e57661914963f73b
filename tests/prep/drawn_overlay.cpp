/*
 * Draw fails early with a preset drawResult, otherwise copies page size and imageable area into
 * drawnOn, then creates the front element and, when DrawsBehind() holds, a second "<name>Behind"
 * element through MakeElement.
 */
#include "drawn_overlay.h"

#include "kx/unique_bstr.h"

namespace kx::test {

HRESULT DrawnOverlay::MakeElement(const std::u16string& name, ComPtr<IXMLDOMElement>* element) {
  UniqueBstr tag(SysAllocString(name.c_str()));
  return document_->createElement(tag.Get(), element->ReleaseAndGetAddressOf());
}

HRESULT DrawnOverlay::Draw(const float pageSize[2], const float imageableArea[4]) {
  if (FAILED(drawResult)) return drawResult;
  for (int i = 0; i < 2; ++i) drawnOn[i] = pageSize[i];
  for (int i = 0; i < 4; ++i) drawnOn[2 + i] = imageableArea[i];
  HRESULT hr = MakeElement(name_, &front_);
  if (SUCCEEDED(hr) && DrawsBehind()) hr = MakeElement(name_ + u"Behind", &behind_);
  return hr;
}

}  // namespace kx::test
