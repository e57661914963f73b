// HeaderFooterSettings: the header/footer line a ticket asks for (PageHeaderFooter and the
// driver's PageHeaderFooterData), a plain value, read by ReadPageHeaderFooter.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// Date and time format indexes: "Type1" to "Type8" are 0 to 7.
inline constexpr int kDateTimeNone = 8;
// ID print indexes.
enum : int { kIdUserName = 0, kIdCustom = 1, kIdNone = 2 };
// Positions of the line.
enum : int { kLineLeft = 0, kLineCenter = 1, kLineRight = 2 };
enum : int { kLineTop = 0, kLineBottom = 1 };

struct HeaderFooterSettings {
  int headerFooter = 0;  // PageHeaderFooter: 0 Off, 1 On
  int dateFormat = kDateTimeNone;
  int timeFormat = kDateTimeNone;
  int idPrint = kIdNone;
  int positionX = 2;   // 0 Left, 1 Center, 2 Right
  int positionY = 1;   // 0 Top, 1 Bottom
  int background = 0;  // 0 Transparent, 1 Opaque
  std::u16string dateTemplate;
  std::u16string dateCodes;
  std::u16string timeTemplate;
  std::u16string timeCodes;
  int italic = 0;
  int bold = 0;
  int underline = 0;
  int strikeout = 0;
  int fontSize = 11;  // points
  int fontColor = 0;
  int backgroundColor = 0xFFFFFF;
  std::u16string customName;
  std::u16string fontName = u"Arial";
  std::uint8_t characterSet = 1;
};

}  // namespace kx
