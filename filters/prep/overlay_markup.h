// What the overlays' markup shares: elements and attributes on the overlay's DOM document, and
// the attribute values of overlay text and colour.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "kx/com_ptr.h"
#include "msxml6.h"

namespace kx {

using MarkupAttribute = std::pair<std::u16string_view, std::u16string>;

// Creates the element with its attributes in the given order.
HRESULT CreateMarkupElement(IXMLDOMDocument2* document, std::u16string_view name,
                            std::initializer_list<MarkupAttribute> attributes,
                            ComPtr<IXMLDOMElement>* element);
HRESULT SetMarkupAttribute(IXMLDOMElement* element, std::u16string_view name,
                           std::u16string_view value);
HRESULT AppendMarkupChild(IXMLDOMElement* parent, IXMLDOMElement* child);

// "#RRGGBB"; only the colour's low 24 bits are a colour.
std::u16string MarkupColor(int color);
// "None", "ItalicSimulation", "BoldSimulation" or "BoldItalicSimulation".
std::u16string_view StyleSimulations(int italic, int bold);
// Points to page units (96 per inch), rounded.
std::u16string FontRenderingEmSize(int points);
// A UnicodeString that begins with "{" gets the escape "{}" before it.
std::u16string GlyphsUnicodeString(std::u16string_view text);

}  // namespace kx
