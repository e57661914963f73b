/*
 * Builds the header/footer line as a Canvas of Path and Glyphs elements. Draw first looks the line
 * up in the job's memo, using a key made of every input. On a miss, DrawFragment places the line,
 * the optional box, the underline and the strikeout from the font resource's measurements, keeps
 * the canvas as front_, and Draw stores its XML in the memo. On a hit the stored XML goes into
 * remembered_, which GetMarkup serves for the front layer; every other request goes to Overlay.
 * Each Draw clears remembered_ first, so GetMarkup reflects only the latest Draw.
 */
#include "header_footer_overlay.h"

#include "kx/hresult_error.h"
#include "kx/unique_bstr.h"
#include "kx/wide_format.h"
#include "overlay_markup.h"

namespace kx {
namespace {

// True for the first unit of a UTF-16 surrogate pair (0xD800 to 0xDBFF); AppendGlyphs uses it to
// keep a pair together as one character position.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Two decimals, the same precision as the path data.
std::u16string Coordinate(float value) { return WideFormat(u"%.2f", value); }

}  // namespace

// Either order traces the four corners and closes with z, so the filled area is the same
// rectangle; top is the smaller y.
HRESULT HeaderFooterOverlay::AppendRectangle(IXMLDOMElement* canvas, float left, float top,
                                             float right, float bottom, const std::u16string& fill,
                                             bool boxOrder) {
  // The background box starts at its bottom left corner; a line at its top left.
  const std::u16string data = boxOrder
                                  ? WideFormat(u"M %.2f,%.2f L %.2f,%.2f %.2f,%.2f %.2f,%.2f z",
                                               left, bottom, left, top, right, top, right, bottom)
                                  : WideFormat(u"M %.2f,%.2f L %.2f,%.2f %.2f,%.2f %.2f,%.2f z",
                                               left, top, left, bottom, right, bottom, right, top);
  ComPtr<IXMLDOMElement> path;
  HRESULT hr =
      CreateMarkupElement(document_.Get(), u"Path", {{u"Data", data}, {u"Fill", fill}}, &path);
  return SUCCEEDED(hr) ? AppendMarkupChild(canvas, path.Get()) : hr;
}

HRESULT HeaderFooterOverlay::AppendGlyphs(IXMLDOMElement* canvas, const std::u16string& text,
                                          float left, float baseline) {
  const HeaderFooterSettings& settings = params_.headerFooter;
  const std::u16string fill = MarkupColor(settings.fontColor);
  const std::u16string emSize = FontRenderingEmSize(settings.fontSize);
  const std::u16string style(StyleSimulations(settings.italic, settings.bold));
  const std::u16string originY = Coordinate(baseline);
  const std::vector<std::int32_t>& advances = font_.Advances();
  float pen = left;
  std::size_t position = 0;
  // at walks UTF-16 units while position counts characters: for u"a😀b", at goes 0, 1, 3 and
  // position 0, 1, 2, so advances are indexed per character.
  for (std::size_t at = 0; at < text.size(); ++position) {
    // A high surrogate at the very end has no partner and is emitted alone as one unit.
    const std::size_t units = IsHighSurrogate(text[at]) && at + 1 < text.size() ? 2 : 1;
    const std::u16string_view character(text.data() + at, units);
    at += units;
    ComPtr<IXMLDOMElement> glyphs;
    HRESULT hr = CreateMarkupElement(document_.Get(), u"Glyphs",
                                     {{u"Fill", fill},
                                      {u"FontUri", resourceUri_},
                                      {u"FontRenderingEmSize", emSize},
                                      {u"StyleSimulations", style},
                                      {u"OriginX", Coordinate(pen)},
                                      {u"OriginY", originY},
                                      {u"UnicodeString", GlyphsUnicodeString(character)}},
                                     &glyphs);
    std::uint32_t index = 0;
    // Only surrogate pairs get an explicit Indices, whose (2:1) maps two UTF-16 units to one
    // glyph; when the lookup finds no glyph, the element has no Indices.
    if (SUCCEEDED(hr) && units == 2 && font_.FindGlyphIndex(character, &index))
      hr = SetMarkupAttribute(glyphs.Get(), u"Indices", WideFormat(u"(2:1)%u", index));
    if (SUCCEEDED(hr)) hr = AppendMarkupChild(canvas, glyphs.Get());
    if (FAILED(hr)) return hr;
    // When the measured advances run out, later glyphs keep the last pen position instead of
    // reading past the vector.
    if (position < advances.size()) pen += static_cast<float>(advances[position]);
  }
  return S_OK;
}

std::u16string HeaderFooterOverlay::MarkupKey(const float pageSize[2],
                                              const float imageableArea[4]) const {
  const HeaderFooterSettings& line = params_.headerFooter;
  // %a writes each float in exact hexadecimal, so sizes that differ in any bit give different
  // keys.
  std::u16string key = WideFormat(
      u"%a %a %a %a %a %a %d %d %d %d %d %d %d %d %d %d %d", pageSize[0], pageSize[1],
      imageableArea[0], imageableArea[1], imageableArea[2], imageableArea[3], line.positionX,
      line.positionY, line.background, line.italic, line.bold, line.underline, line.strikeout,
      line.fontSize, line.fontColor, line.backgroundColor, line.characterSet);
  // The text fields are joined by the unit separator 0x1F, so different splits of the same
  // characters between fields cannot produce the same key.
  for (const std::u16string* text : {&font_.Text(), &line.fontName, &resourceUri_}) {
    key += u'\x1F';
    key += *text;
  }
  return key;
}

HRESULT HeaderFooterOverlay::GetMarkup(BSTR* text, BOOL behind) {
  // Remembered markup stands only for the front layer; the behind layer, and a page drawn afresh,
  // take the base class's markup.
  if (remembered_.empty() || behind) return Overlay::GetMarkup(text, behind);
  if (!text) return E_POINTER;
  *text = SysAllocStringLen(remembered_.data(), static_cast<UINT>(remembered_.size()));
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT HeaderFooterOverlay::Draw(const float pageSize[2], const float imageableArea[4]) {
  // E_PENDING until both document_ and resourceUri_ are set.
  if (!document_ || resourceUri_.empty()) return E_PENDING;
  if (!pageSize || !imageableArea) return E_POINTER;
  return HResultBoundary([&] {
    // Cleared first, so markup remembered for an earlier page never outlives a Draw that fails or
    // draws afresh.
    remembered_.clear();
    TextMemo* memo = params_.jobCache ? &params_.jobCache->drawnLines : nullptr;
    const std::u16string key = memo ? MarkupKey(pageSize, imageableArea) : std::u16string();
    // On a hit front_ is left as it was; GetMarkup serves remembered_ instead, and nothing is
    // rebuilt.
    if (const std::u16string* drawn = memo ? memo->Find(key) : nullptr) {
      remembered_ = *drawn;
      return S_OK;
    }
    HRESULT hr = DrawFragment(pageSize, imageableArea);
    UniqueBstr markup;
    // The canvas that DrawFragment has just set as front_ is serialised and stored under the key;
    // a failure here fails Draw even though the canvas was built.
    if (SUCCEEDED(hr) && memo) hr = front_->get_xml(markup.ResetAndGetAddressOf());
    if (SUCCEEDED(hr) && memo) memo->Remember(key, std::u16string(markup.View()));
    return hr;
  });
}

HRESULT HeaderFooterOverlay::DrawFragment(const float pageSize[2], const float imageableArea[4]) {
  const HeaderFooterSettings& settings = params_.headerFooter;
  // The line as measured: composing it again gives the same text.
  const std::u16string& text = font_.Text();

  // The point size in 96-per-inch page units, rounded by MulDiv: 11 points give 1056/72 = 14.67,
  // so em is 15, and italic then widens the line by 7.
  const int em = MulDiv(settings.fontSize, 96, 72);
  // Italic letters lean out of the measured box.
  const int width = font_.TextExtent().cx + (settings.italic ? em / 2 : 0);
  const float x = imageableArea[0];
  const float y = imageableArea[1];
  float left = x;
  if (settings.positionX == kLineCenter)
    left = (pageSize[0] - static_cast<float>(width)) * 0.5f;
  else if (settings.positionX == kLineRight)
    left = x + imageableArea[2] - static_cast<float>(width);
  const float right = left + static_cast<float>(width);
  const TEXTMETRICW& metrics = font_.TextMetrics();
  const float ascent = static_cast<float>(metrics.tmAscent);
  const float descent = static_cast<float>(metrics.tmDescent);
  // At the top the ascent fits inside the area, and at the bottom the descent does, so the glyphs
  // stay within it.
  const float baseline =
      settings.positionY == kLineTop ? y + ascent : y + imageableArea[3] - descent;

  ComPtr<IXMLDOMElement> canvas;
  HRESULT hr = CreateMarkupElement(document_.Get(), u"Canvas", {}, &canvas);
  const std::u16string textFill = MarkupColor(settings.fontColor);
  // Only the value 1 draws the box. It spans the ascent and the descent around the baseline, and
  // it goes first so that the strokes and text paint over it.
  if (SUCCEEDED(hr) && settings.background == 1) {
    hr = AppendRectangle(canvas.Get(), left, baseline - ascent, right, baseline + descent,
                         MarkupColor(settings.backgroundColor), true);
  }
  const float emSize = static_cast<float>(em);
  const LineMetrics& lines = font_.Lines();
  // Position and thickness are fractions of the em taken from the font's tables; the flags are
  // ints, and any nonzero value draws the stroke.
  const std::pair<int, std::pair<float, float>> strokes[] = {
      {settings.underline, {lines.underlinePosition, lines.underlineThickness}},
      {settings.strikeout, {lines.strikeoutPosition, lines.strikeoutThickness}}};
  for (const auto& [on, stroke] : strokes) {
    // After a failure the remaining strokes are skipped, so hr keeps the first error.
    if (FAILED(hr) || !on) continue;
    // A positive position is above the baseline. The default underline position, -0.28125, with em
    // 15 puts the stroke's top 4.22 below the baseline, and the stroke is 0.94 thick.
    const float top = baseline - stroke.first * emSize;
    hr = AppendRectangle(canvas.Get(), left, top, right, top + stroke.second * emSize, textFill,
                         false);
  }
  if (SUCCEEDED(hr)) hr = AppendGlyphs(canvas.Get(), text, left, baseline);
  // front_ changes only when the whole canvas has been built.
  if (SUCCEEDED(hr)) front_ = canvas;
  return hr;
}

}  // namespace kx
