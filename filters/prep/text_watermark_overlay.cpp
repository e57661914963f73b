/*
 * Builds the fixed-page markup for a text watermark. Draw composes the text, finds its centre from
 * the item's position, and turns a rotation followed by a translation into a RenderTransform
 * string. It then builds a Canvas of Glyphs elements that share one font URI, size, style, opacity
 * and transform. Plain text yields one Glyphs element stored in front_. Outlined text yields nine
 * copies: a deep clone of that canvas goes to behind_, and the front canvas gets half opacity when
 * the watermark is transparent.
 */
#include "text_watermark_overlay.h"

#include "compose_overlay_text.h"
#include "gdiplus.h"
#include "kx/hresult_error.h"
#include "kx/wide_format.h"
#include "overlay_markup.h"

namespace kx {
namespace {

// One copy of the outline: its offset in page units from the text origin, and whether it is filled
// white instead of the item's colour.
struct OutlineCopy {
  float dx, dy;
  bool white;
};

// Eight coloured copies about one page unit around a white one: hollow letters.
constexpr OutlineCopy kOutline[] = {{1, 0, false},
                                    {-1, 0, false},
                                    {0, 1, false},
                                    {0, -1, false},
                                    {0.707f, 0.707f, false},
                                    {-0.707f, 0.707f, false},
                                    {0.707f, -0.707f, false},
                                    {-0.707f, -0.707f, false},
                                    {0, 0, true}};

}  // namespace

// Worked example: pageSize {800, 1000} with positionX 50 and positionY 50 gives centre x = 150 *
// 800 / 200 = 600 and y = 50 * 1000 / 200 = 250.
void WatermarkCentre(const WatermarkItem& item, const float pageSize[2], float centre[2]) {
  centre[0] = static_cast<float>(item.positionX + 100) * pageSize[0] / 200;
  // The y position is subtracted from 100 because page coordinates grow downwards, so positionY
  // 100 lands on y = 0, the top edge.
  centre[1] = static_cast<float>(100 - item.positionY) * pageSize[1] / 200;
}

std::u16string WatermarkOpacity(const OverlayParams& params, int kind) {
  // Outlined text is left at "1.00" here; for it, Draw sets the front canvas's own Opacity
  // instead, so the copies drawn behind the page stay opaque.
  const bool half = params.watermark.transparent == 1 &&
                    (kind == kDrawsBitmap || params.watermark.outlineText != 1);
  return half ? u"0.50" : u"1.00";
}

HRESULT TextWatermarkOverlay::RenderTransform(const float centre[2], std::u16string* text) const {
  using namespace Gdiplus;
  GpMatrix* matrix = nullptr;
  // E_FAIL when the matrix cannot be created; nothing else is touched.
  if (GdipCreateMatrix(&matrix) != Ok) return E_FAIL;
  REAL m[6] = {};
  // The rotation is appended before the translation, so the text turns about its own origin and is
  // then moved to the centre. The angle is negated, so in GDI+'s y-down space a positive angle
  // turns the text counter-clockwise on the page.
  const bool made = GdipRotateMatrix(matrix, -static_cast<REAL>(params_.chosenItem.angle),
                                     MatrixOrderAppend) == Ok &&
                    GdipTranslateMatrix(matrix, centre[0], centre[1], MatrixOrderAppend) == Ok &&
                    GdipGetMatrixElements(matrix, m) == Ok;
  // The matrix is deleted before the result is checked, so it is freed on the failure path too.
  GdipDeleteMatrix(matrix);
  if (!made) return E_FAIL;
  *text = WideFormat(u"%.6f,%.6f,%.6f,%.6f,%.2f,%.2f", m[0], m[1], m[2], m[3], m[4], m[5]);
  return S_OK;
}

HRESULT TextWatermarkOverlay::Draw(const float pageSize[2], const float[4]) {
  // E_PENDING is returned until the base overlay has a document and a font resource URI, before
  // the page size is even checked.
  if (!document_ || resourceUri_.empty()) return E_PENDING;
  if (!pageSize) return E_POINTER;
  return HResultBoundary([&] {
    const WatermarkItem& item = params_.chosenItem;
    std::u16string text;
    HRESULT hr = ComposeOverlayText(params_, &text);
    if (FAILED(hr)) return hr;
    float centre[2];
    WatermarkCentre(item, pageSize, centre);
    std::u16string transform;
    hr = RenderTransform(centre, &transform);
    if (FAILED(hr)) return hr;

    const std::u16string fill = MarkupColor(item.fontColor);
    const std::u16string opacity = WatermarkOpacity(params_, kDrawsText);
    const std::u16string emSize = FontRenderingEmSize(item.fontSize);
    const std::u16string_view style = StyleSimulations(item.italic, item.bold);
    const std::u16string unicode = GlyphsUnicodeString(text);
    // The text's box centred on the transform's origin.
    const float originX = static_cast<float>(-(font_.TextExtent().cx / 2));
    // The baseline sits at (ascent - descent) / 2. With ascent 80 and descent 20 it is 30, so the
    // glyphs span 30 - 80 = -50 to 30 + 20 = 50 and are centred vertically.
    const float originY =
        static_cast<float>((font_.TextMetrics().tmAscent - font_.TextMetrics().tmDescent) / 2);
    // Every Glyphs element shares all attributes except its fill and its origin offset.
    const auto glyphs = [&](const std::u16string& glyphFill, float dx, float dy,
                            ComPtr<IXMLDOMElement>* element) {
      return CreateMarkupElement(document_.Get(), u"Glyphs",
                                 {{u"Fill", glyphFill},
                                  {u"Opacity", opacity},
                                  {u"RenderTransform", transform},
                                  {u"FontUri", resourceUri_},
                                  {u"FontRenderingEmSize", emSize},
                                  {u"StyleSimulations", std::u16string(style)},
                                  {u"OriginX", WideFormat(u"%.2f", originX + dx)},
                                  {u"OriginY", WideFormat(u"%.2f", originY + dy)},
                                  {u"UnicodeString", unicode}},
                                 element);
    };

    ComPtr<IXMLDOMElement> canvas;
    hr = CreateMarkupElement(document_.Get(), u"Canvas", {}, &canvas);
    if (FAILED(hr)) return hr;
    // Plain text: front_ is set only when the single element was both created and appended;
    // behind_ is not touched.
    if (params_.watermark.outlineText != 1) {
      ComPtr<IXMLDOMElement> element;
      hr = glyphs(fill, 0, 0, &element);
      if (SUCCEEDED(hr)) hr = AppendMarkupChild(canvas.Get(), element.Get());
      if (SUCCEEDED(hr)) front_ = canvas;
      return hr;
    }
    // The white copy is the last entry, so it draws over the eight coloured ones and leaves only a
    // coloured rim.
    for (const OutlineCopy& copy : kOutline) {
      ComPtr<IXMLDOMElement> element;
      hr = glyphs(copy.white ? u"#ffffff" : fill, copy.dx, copy.dy, &element);
      if (SUCCEEDED(hr)) hr = AppendMarkupChild(canvas.Get(), element.Get());
      // A failure here returns before the clone is made, so neither front_ nor behind_ is set.
      if (FAILED(hr)) return hr;
    }
    ComPtr<IXMLDOMNode> clone;
    // The deep clone is taken before the opacity is set, so behind_ keeps full opacity.
    hr = canvas->cloneNode(VARIANT_TRUE, clone.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = clone.As(behind_);
    if (SUCCEEDED(hr) && params_.watermark.transparent == 1)
      hr = SetMarkupAttribute(canvas.Get(), u"Opacity", u"0.5");
    if (SUCCEEDED(hr)) front_ = canvas;
    return hr;
  });
}

}  // namespace kx
