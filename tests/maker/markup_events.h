// Feeds XML markup to a PageBuilder as the rip filter orders the events: an element's start,
// its attributes from the last to the first, its children, then its end (the "current element"
// end when nothing but attributes came in between).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page_builder.h"

namespace kx::maker::test {

// False when the builder refused an event (or the XML is not well-formed).
bool FeedMarkup(PageBuilder& builder, const std::string& xml);

// A page of the given body, 96 × 96 units, with the usual namespaces.
std::string Page(const std::string& body, const std::string& size = "Width=\"96\" Height=\"96\"");

// The list rendered at its device size on white paper, row by row, as 0xRRGGBB.
std::vector<uint32_t> RenderPixels(const DisplayList& list, int width, int height);

}  // namespace kx::maker::test
