// FontResource: the font of a text overlay. It creates the font on a display device context,
// measures the overlay's text and each character position's advance in device pixels (page
// units at 96 per inch), reads the font file's bytes (one font taken out of a collection) and
// its line metrics, and writes them as an obfuscated font part named by a fresh GUID. One per
// overlay, on the part loop's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "font_tables.h"
#include "measured_text_memo.h"
#include "overlay_params.h"
#include "overlay_resource.h"
#include "wingdi.h"

namespace kx {

class FontResource : public OverlayResource {
 public:
  // Measures at once; throws CXDException on any failure.
  explicit FontResource(const OverlayParams& params);
  FontResource(const FontResource&) = delete;
  FontResource& operator=(const FontResource&) = delete;
  ~FontResource() override;

  HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) override;
  HRESULT GetResourceKey(std::u16string* key) override;
  HRESULT GetPartUri(std::u16string* uri) override;
  const IID& PartInterface() const override { return IID_IPartFont; }

  HRESULT MeasureText();
  HRESULT LoadFontData();
  void ReadLineMetrics(FontBytes font) { lineMetrics_ = ReadFontLineMetrics(font); }
  // character: one UTF-16 unit or a surrogate pair. 1 when the glyph is found, else 0.
  int FindGlyphIndex(std::u16string_view character, std::uint32_t* index) const;

  // The text as composed and measured.
  const std::u16string& Text() const { return text_; }
  const SIZE& TextExtent() const { return textExtent_; }
  const TEXTMETRICW& TextMetrics() const { return textMetrics_; }
  // One advance per character position (a surrogate pair is one position).
  const std::vector<std::int32_t>& Advances() const { return advances_; }
  const std::vector<std::uint8_t>& FontData() const;
  const LineMetrics& Lines() const { return lineMetrics_; }
  const std::u16string& FaceName() const { return faceName_; }

 private:
  struct Style {
    int size, italic, bold;
    BYTE charset;
  };
  Style TextStyle() const;
  // The measurements of the job's memo for this text, when it has them.
  bool TakeRemembered(const MeasuredTextMemo::Key& key);
  // Creates the font and selects it, deleting the one selected before.
  HRESULT SelectFont(const LOGFONTW& logFont);
  void ReleaseFont();

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::u16string faceName_;
  OverlayParams params_;
  std::u16string text_;
  SIZE textExtent_{};
  TEXTMETRICW textMetrics_{};
  GUID guid_{};
  std::vector<std::int32_t> advances_;
  std::shared_ptr<const std::vector<std::uint8_t>> fontData_;
  LineMetrics lineMetrics_;
};

}  // namespace kx
