// The objects behind GDI handles: the display device context and a font resolved to a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "wingdi.h"

namespace kx::gdi {

inline constexpr int kDisplayPixelsPerInch = 96;

struct GdiObject {
  enum class Kind { Font } kind;
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
};

// The bytes of a font file, shared by every font made from it.
using FontFile = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Font final : GdiObject {
  Font() : GdiObject(Kind::Font) {}
  ~Font() override;
  LOGFONTW logFont{};
  FontFile file;
  std::uint32_t faceIndex = 0;  // the font's index in a collection, else 0
  FT_Face face = nullptr;
  int pixelsPerEm = 0;
};

struct DeviceContext {
  Font* font = nullptr;  // selected, not owned
};

inline DeviceContext* ToDc(HDC hdc) { return reinterpret_cast<DeviceContext*>(hdc); }
inline Font* ToFont(HGDIOBJ h) {
  auto* object = reinterpret_cast<GdiObject*>(h);
  return object && object->kind == GdiObject::Kind::Font ? static_cast<Font*>(object) : nullptr;
}

// The selected font of a device context, or null (with ERROR_INVALID_HANDLE set).
Font* SelectedFont(HDC hdc);

// Big-endian reads within a font file.
inline std::uint32_t ReadBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint16_t ReadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace kx::gdi
