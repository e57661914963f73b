/*
 * Builds the DOM elements and the attribute strings that overlay markup is made of. Each DOM
 * helper runs its work inside HResultBoundary, where MakeBstr throws HResultError{E_OUTOFMEMORY}
 * when SysAllocStringLen fails.
 */
#include "overlay_markup.h"

#include "kx/hresult_error.h"
#include "kx/scoped_variant.h"
#include "kx/unique_bstr.h"
#include "kx/wide_format.h"
#include "wingdi.h"

namespace kx {
namespace {

UniqueBstr MakeBstr(std::u16string_view text) {
  // SysAllocStringLen copies exactly text.size() units, so the view need not be null-terminated.
  UniqueBstr made(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  if (!made.Get()) throw HResultError{E_OUTOFMEMORY};
  return made;
}

}  // namespace

HRESULT SetMarkupAttribute(IXMLDOMElement* element, std::u16string_view name,
                           std::u16string_view value) {
  if (!element) return E_POINTER;
  return HResultBoundary([&] {
    UniqueBstr attributeName = MakeBstr(name);
    ScopedVariant text;
    VARIANT* out = text.Out();
    // The value's BSTR is handed over to the VARIANT with Release, and vt is then set to mark it
    // as VT_BSTR.
    out->bstrVal = MakeBstr(value).Release();
    out->vt = VT_BSTR;
    return element->setAttribute(attributeName.Get(), text.Get());
  });
}

HRESULT CreateMarkupElement(IXMLDOMDocument2* document, std::u16string_view name,
                            std::initializer_list<MarkupAttribute> attributes,
                            ComPtr<IXMLDOMElement>* element) {
  if (!document || !element) return E_POINTER;
  return HResultBoundary([&] {
    HRESULT hr = document->createElement(MakeBstr(name).Get(), element->ReleaseAndGetAddressOf());
    for (const auto& [attribute, value] : attributes) {
      // Attributes are set in list order, and the loop stops at the first failure, including a
      // failed createElement; that HRESULT is the one returned.
      if (FAILED(hr)) break;
      hr = SetMarkupAttribute(element->Get(), attribute, value);
    }
    return hr;
  });
}

HRESULT AppendMarkupChild(IXMLDOMElement* parent, IXMLDOMElement* child) {
  if (!parent || !child) return E_POINTER;
  ComPtr<IXMLDOMNode> appended;
  return parent->appendChild(child, appended.ReleaseAndGetAddressOf());
}

std::u16string MarkupColor(int color) {
  // Masking to 24 bits drops any high byte; for example 0x01FF8000 gives "#FF8000".
  return WideFormat(u"#%06X", static_cast<unsigned>(color) & 0xFFFFFFu);
}

std::u16string_view StyleSimulations(int italic, int bold) {
  if (italic && bold) return u"BoldItalicSimulation";
  if (bold) return u"BoldSimulation";
  return italic ? u"ItalicSimulation" : u"None";
}

// MulDiv rounds points times 96 over 72 to the nearest integer: 10 points gives 13.33, written
// "13", and 11 points gives 14.67, written "15".
std::u16string FontRenderingEmSize(int points) { return WideFormat(u"%d", MulDiv(points, 96, 72)); }

std::u16string GlyphsUnicodeString(std::u16string_view text) {
  // Empty text, or text not starting with "{", is returned unchanged; "{x}" becomes "{}{x}".
  std::u16string escaped = !text.empty() && text.front() == u'{' ? u"{}" : u"";
  return escaped.append(text);
}

}  // namespace kx
