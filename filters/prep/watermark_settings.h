// PageWatermarkSettings and WatermarkItem: the watermark a ticket asks for (PageWatermark and
// the driver's PageWatermarkData), plain values. Their reader and the drawing come with the
// watermark overlays; the flow reads the option and the chosen item's type.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// WatermarkItem types, by index.
enum : int { kWatermarkText = 0, kWatermarkBitmap = 1, kWatermarkNone = 2 };

struct WatermarkItem {
  int id = 0;
  int type = kWatermarkText;
  int positionX = 0;  // percent of half the page width right of the centre
  int positionY = 0;  // percent of half the page height above the centre
  int fontColor = 0xC0C0C0;
  int fontSize = 72;  // points
  std::u16string text;
  std::uint16_t angle = 45;
  std::u16string fontName = u"Arial";
  int italic = 0;
  int bold = 0;
  std::u16string fileName;
  std::uint16_t scaling = 100;
  int subData = 0;
  std::uint8_t bitmapLightness = 0;
};

struct PageWatermarkSettings {
  int watermark = 0;  // PageWatermark: 0 Off, 1 On
  int transparent = 0;
  int outlineText = 0;
  int customSettings = 0;
  std::u16string title;
  WatermarkItem watermarkSettings;
  WatermarkItem customFirst;
  WatermarkItem customOther;
};

}  // namespace kx
