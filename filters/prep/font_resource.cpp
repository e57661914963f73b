/*
 * Provides the font resource of a text overlay. The constructor makes a display DC, a GUID for the
 * part name and the face name, then runs MeasureText. MeasureText composes the text and either
 * takes the job memo's measurements for the same face, style and text, or creates the styled font
 * and measures it. After measuring, it selects the regular face and loads its bytes and line
 * metrics. WritePart writes those bytes as the font part, and FindGlyphIndex looks code points up
 * in them.
 */
#include "font_resource.h"

#include <algorithm>
#include <cstring>

#include "compose_overlay_text.h"
#include "cxd_exception.h"
#include "kx/unique_bstr.h"
#include "kx/wide_format.h"
#include "objbase.h"
#include "winbase.h"
#include "write_chunked.h"

namespace kx {
namespace {

// "ttcf" as its four bytes in memory order.
constexpr DWORD kCollectionTable = 0x66637474;

HRESULT LastErrorResult() {
  DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

FontResource::FontResource(const OverlayParams& params)
    : dc_(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)), params_(params) {
  if (!dc_) throw CXDException(LastErrorResult());
  try {
    ThrowOnFailure(CoCreateGuid(&guid_));
    int kind = kDrawsNothing;
    ThrowOnFailure(GetOverlayKind(&params_, &kind));
    faceName_ = params_.kind == kWatermarkOverlay ? params_.chosenItem.fontName
                                                  : params_.headerFooter.fontName;
    // Only an overlay kind that draws text is accepted; any other fails construction with
    // E_INVALIDARG.
    ThrowOnFailure(kind == kDrawsText ? MeasureText() : E_INVALIDARG);
  } catch (...) {
    ReleaseFont();
    DeleteDC(dc_);
    throw;
  }
}

FontResource::~FontResource() {
  ReleaseFont();
  DeleteDC(dc_);
}

void FontResource::ReleaseFont() {
  if (font_) {
    // The previous object goes back into the DC before the font is deleted, so the font is no
    // longer selected when it goes.
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    font_ = nullptr;
  }
  // fontData_ is dropped too, so each SelectFont call clears loaded bytes; MeasureText loads them
  // again after its last selection.
  fontData_.reset();
}

const std::vector<std::uint8_t>& FontResource::FontData() const {
  static const std::vector<std::uint8_t> none;
  // An empty vector means no data, which WritePart and FindGlyphIndex treat as nothing to write or
  // find.
  return fontData_ ? *fontData_ : none;
}

bool FontResource::TakeRemembered(const MeasuredTextMemo::Key& key) {
  const MeasuredText* measured =
      params_.jobCache ? params_.jobCache->measuredTexts.Find(key) : nullptr;
  if (!measured) return false;
  textExtent_ = measured->extent;
  textMetrics_ = measured->metrics;
  advances_ = measured->advances;
  // The font bytes are shared with the memo's entry rather than read again.
  fontData_ = measured->fontData;
  lineMetrics_ = measured->lines;
  return true;
}

FontResource::Style FontResource::TextStyle() const {
  if (params_.kind == kWatermarkOverlay) {
    const WatermarkItem& item = params_.chosenItem;
    return {item.fontSize, item.italic, item.bold, static_cast<BYTE>(item.subData & 0xFF)};
  }
  const HeaderFooterSettings& line = params_.headerFooter;
  return {line.fontSize, line.italic, line.bold, line.characterSet};
}

HRESULT FontResource::SelectFont(const LOGFONTW& logFont) {
  ReleaseFont();
  // Clearing the last error first lets LastErrorResult give E_FAIL when creation fails without
  // setting one.
  SetLastError(ERROR_SUCCESS);
  HFONT font = CreateFontIndirectW(&logFont);
  if (!font) return LastErrorResult();
  HGDIOBJ previous = SelectObject(dc_, font);
  previous_ = previous;
  font_ = font;
  return S_OK;
}

HRESULT FontResource::MeasureText() {
  const Style style = TextStyle();
  std::u16string text;
  HRESULT hr = ComposeOverlayText(params_, &text);
  if (FAILED(hr)) return hr;
  // LF_FACESIZE counts the terminator and logFont is zeroed, so a shorter name stays terminated
  // after the copy.
  if (faceName_.empty() || faceName_.size() >= LF_FACESIZE) return E_INVALIDARG;
  const MeasuredTextMemo::Key key{faceName_,  style.size,    style.italic,
                                  style.bold, style.charset, text};
  if (TakeRemembered(key)) {
    text_ = std::move(text);
    return S_OK;
  }

  LOGFONTW logFont{};
  // A negative height asks for the character height: 12 points at 96 pixels per inch gives
  // -MulDiv(12, 96, 72) = -16.
  logFont.lfHeight = -MulDiv(style.size, GetDeviceCaps(dc_, LOGPIXELSY), 72);
  logFont.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = style.italic ? 1 : 0;
  logFont.lfCharSet = style.charset;
  logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  logFont.lfQuality = CLEARTYPE_QUALITY;
  std::copy(faceName_.begin(), faceName_.end(), logFont.lfFaceName);
  hr = SelectFont(logFont);
  if (FAILED(hr)) return hr;

  textExtent_ = {};
  textMetrics_ = {};
  advances_.clear();
  advances_.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character position, measured as a whole.
    int units = IsHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
    SIZE size{};
    // Each position is measured on its own for its advance; a high surrogate at the text's end is
    // measured alone.
    if (!GetTextExtentPoint32W(dc_, text.data() + i, units, &size)) return LastErrorResult();
    advances_.push_back(size.cx);
    i += units - 1;
  }
  // The whole extent is measured in one call rather than summed from the advances.
  if (!GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &textExtent_) ||
      !GetTextMetricsW(dc_, &textMetrics_)) {
    return LastErrorResult();
  }

  // The regular face is embedded; bold and italic are simulated by the Glyphs.
  logFont.lfWeight = FW_NORMAL;
  logFont.lfItalic = 0;
  // SelectFont clears fontData_, so the bytes must be loaded after this selection and not before.
  hr = SelectFont(logFont);
  if (SUCCEEDED(hr)) hr = LoadFontData();
  if (FAILED(hr)) return hr;
  text_ = std::move(text);
  // Only a complete measurement is remembered; each early failure above leaves the memo untouched.
  if (params_.jobCache) {
    params_.jobCache->measuredTexts.Remember(
        key, {textExtent_, textMetrics_, advances_, fontData_, lineMetrics_});
  }
  return S_OK;
}

HRESULT FontResource::LoadFontData() {
  fontData_.reset();
  DWORD size = GetFontData(dc_, kCollectionTable, 0, nullptr, 0);
  // A usable size for the collection table means the selected font lives in a collection; its
  // whole file is then read and the one face taken out. Otherwise table 0 reads the font file
  // itself.
  const bool collection = size != 0 && size != GDI_ERROR;
  if (!collection) {
    size = GetFontData(dc_, 0, 0, nullptr, 0);
    if (size == GDI_ERROR) return LastErrorResult();
  }
  std::vector<std::uint8_t> bytes(size);
  // A read that returns fewer bytes than asked fails.
  if (GetFontData(dc_, collection ? kCollectionTable : 0, 0, bytes.data(), size) != size) {
    return LastErrorResult();
  }
  if (collection) {
    std::vector<std::uint8_t> font;
    HRESULT hr = ExtractCollectionFont(bytes, faceName_, &font);
    if (FAILED(hr)) return hr;
    bytes = std::move(font);
  }
  fontData_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  ReadLineMetrics(*fontData_);
  return S_OK;
}

int FontResource::FindGlyphIndex(std::u16string_view character, std::uint32_t* index) const {
  if (character.empty() || !index) return 0;
  char32_t codePoint = character[0];
  if (IsHighSurrogate(character[0]) && character.size() > 1) {
    // A surrogate pair is decoded to its code point: D800 DC00 gives 0x10000. A lone high
    // surrogate is looked up as it is.
    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (character[1] - 0xDC00);
  }
  if (FontData().empty()) return 0;
  // Only format-12 character maps are searched.
  return FindFormat12Glyph(FontData(), codePoint, index) ? 1 : 0;
}

HRESULT FontResource::WritePart(IUnknown* part, IPrintWriteStream* stream) {
  const std::vector<std::uint8_t>& data = FontData();
  if (data.empty()) return E_POINTER;
  if (!part || !stream) return E_POINTER;
  ComPtr<IPartFont> font;
  if (FAILED(part->QueryInterface(IID_IPartFont, font.ReleaseAndGetVoidAddressOf()))) {
    return E_NOINTERFACE;
  }
  UniqueBstr contentType(SysAllocString(u"application/vnd.ms-package.obfuscated-opentype"));
  if (!contentType.Get()) return E_OUTOFMEMORY;
  HRESULT hr = font->SetFontContent(contentType.Get());
  if (SUCCEEDED(hr)) hr = font->SetFontOptions(Font_Obfusticate);
  if (FAILED(hr)) return hr;
  return WriteChunked(stream, data.data(), static_cast<ULONG>(data.size()), nullptr);
}

HRESULT FontResource::GetResourceKey(std::u16string* key) {
  if (!key) return E_POINTER;
  return HResultBoundary([&] {
    *key = faceName_;
    return S_OK;
  });
}

HRESULT FontResource::GetPartUri(std::u16string* uri) {
  if (!uri) return E_POINTER;
  return HResultBoundary([&] {
    *uri =
        WideFormat(u"/%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X.odttf", guid_.Data1,
                   guid_.Data2, guid_.Data3, guid_.Data4[0], guid_.Data4[1], guid_.Data4[2],
                   guid_.Data4[3], guid_.Data4[4], guid_.Data4[5], guid_.Data4[6], guid_.Data4[7]);
    return S_OK;
  });
}

}  // namespace kx
