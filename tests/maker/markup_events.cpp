/*
 * Drives a PageBuilder from XML text through a libxml2 push parser, and renders a finished display
 * list to plain pixels for checks. FeedMarkup registers only start and end callbacks. They share
 * one Feed record: the builder, the parser context to stop, the name of the element most recently
 * started, and a failed flag. Once any builder call returns false, the parser is stopped and every
 * later callback returns at once. RenderPixels paints a white RGB24 surface, draws the whole list
 * as one band and copies each row out.
 */
#include "markup_events.h"

#include <libxml/parser.h>

#include <cstring>
#include <vector>

#include "kx/utf16.h"

namespace kx::maker::test {
namespace {

struct Feed {
  PageBuilder* builder = nullptr;
  xmlParserCtxtPtr ctxt = nullptr;
  std::string current;
  bool open = false;
  bool failed = false;
};

void Start(void* user, const xmlChar* name, const xmlChar** atts) {
  auto* f = static_cast<Feed*>(user);
  if (f->failed) return;
  const char* element = reinterpret_cast<const char*>(name);
  f->current = element;
  f->open = true;
  bool ok = f->builder->StartElement(element);
  std::vector<const xmlChar*> list;
  // atts is null for an element without attributes; otherwise it holds name, value pairs ended by
  // a null, so only the names are collected to count the pairs.
  for (int i = 0; atts && atts[i]; i += 2) list.push_back(atts[i]);
  // Walks the pairs from last to first, and ok ends the walk at the first refusal: with pairs a
  // and b, i runs 1 then 0.
  for (std::size_t i = list.size(); ok && i-- > 0;) {
    const std::string_view attr = reinterpret_cast<const char*>(atts[2 * i]);
    const char* value = reinterpret_cast<const char*>(atts[2 * i + 1]);
    ok = attr == "UnicodeString" ? f->builder->UnicodeAttribute(Utf8ToUtf16(value))
                                 : f->builder->Attribute(attr, value);
  }
  if (!ok) f->failed = true, xmlStopParser(f->ctxt);
}

void End(void* user, const xmlChar* name) {
  auto* f = static_cast<Feed*>(user);
  if (f->failed) return;
  const char* element = reinterpret_cast<const char*>(name);
  // open holds only until the next end, so <A><B/></A> ends B through EndCurrent and then A
  // through EndElement, because ending B cleared open.
  const bool ok =
      f->open && f->current == element ? f->builder->EndCurrent() : f->builder->EndElement(element);
  f->open = false;
  if (!ok) f->failed = true, xmlStopParser(f->ctxt);
}

}  // namespace

bool FeedMarkup(PageBuilder& builder, const std::string& xml) {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.startElement = Start;
  handler.endElement = End;
  // Setting initialized to 1 rather than the SAX2 marker keeps libxml2 calling these SAX1 start
  // and end callbacks.
  handler.initialized = 1;
  Feed feed;
  feed.builder = &builder;
  feed.ctxt = xmlCreatePushParserCtxt(&handler, &feed, nullptr, 0, "page");
  const int status = xmlParseChunk(feed.ctxt, xml.data(), static_cast<int>(xml.size()), 1);
  // Read here because the context is freed on the next line.
  const bool wellFormed = feed.ctxt->wellFormed;
  xmlFreeParserCtxt(feed.ctxt);
  // A stop by the builder, a parse error or an ill-formed document each gives false.
  return !feed.failed && status == 0 && wellFormed;
}

std::string Page(const std::string& body, const std::string& size) {
  return "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
         "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" " +
         size + ">" + body + "</FixedPage>";
}

std::vector<uint32_t> RenderPixels(const DisplayList& list, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  RenderBand(list, cr, 0, height);
  cairo_destroy(cr);
  // Pending drawing must reach the pixel data before it is read.
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    // RGB24 leaves the top byte of each 32-bit pixel unused, so it is masked off.
    for (int x = 0; x < width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

}  // namespace kx::maker::test
