/*
 * Wraps one FreeType face opened over font bytes held in memory, and keeps those bytes alive for
 * as long as the face. Load opens the face and picks its character maps once. GlyphOf, Advance and
 * ascender then answer in ems by dividing font units by units_per_EM, which Load has checked is
 * not zero. Outline loads a glyph unscaled and unhinted, walks it through the callbacks below into
 * a GeometryBuilder, and caches the result per glyph and boldness.
 */
#include "font_face.h"

#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <atomic>

namespace kx::maker {
namespace {

// FT_Outline_Decompose passes this in as its user pointer. scale is 1 / units_per_EM, so with a
// 2048-unit em a point at x = 1024 becomes 0.5 em.
struct Decomposer {
  GeometryBuilder builder;
  double scale;
  Point At(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
};

Decomposer& D(void* user) { return *static_cast<Decomposer*>(user); }

// FreeType contours are closed shapes, so each new contour first closes the figure before it;
// Outline closes the last one.
int MoveTo(const FT_Vector* to, void* user) {
  Decomposer& d = D(user);
  if (d.builder.hasFigure()) d.builder.Close();
  d.builder.MoveTo(d.At(to));
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  D(user).builder.LineTo(D(user).At(to));
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  D(user).builder.QuadTo(D(user).At(c), D(user).At(to));
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  D(user).builder.CubicTo(D(user).At(c1), D(user).At(c2), D(user).At(to));
  return 0;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::Load(FT_Library library, Bytes bytes, std::size_t size,
                                         int faceIndex) {
  FT_Face face = nullptr;
  if (!bytes ||
      FT_New_Memory_Face(library, bytes.get(), static_cast<FT_Long>(size), faceIndex, &face) != 0)
    return nullptr;
  // Made before the checks below so that its destructor releases the face on every early return.
  std::shared_ptr<FontFace> font(new FontFace(std::move(bytes), face));
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    // A Unicode map with encoding_id 10 replaces any Unicode map found earlier; any other Unicode
    // map is taken only while none is set. For symbol and Apple Roman maps, the last one found
    // wins.
    if (map->encoding == FT_ENCODING_UNICODE && (!font->unicode_ || map->encoding_id == 10))
      font->unicode_ = map;
    if (map->encoding == FT_ENCODING_MS_SYMBOL) font->symbol_ = map;
    if (map->encoding == FT_ENCODING_APPLE_ROMAN) font->roman_ = map;
  }
  return font;
}

FontFace::FontFace(Bytes bytes, FT_Face face) : bytes_(std::move(bytes)), face_(face) {
  static std::atomic<uint64_t> faces{0};
  serial_ = ++faces;
}

FontFace::~FontFace() { FT_Done_Face(face_); }

GlyphMaskCache& FontFace::masks() {
  if (!masks_) masks_ = std::make_shared<GlyphMaskCache>();
  return *masks_;
}

unsigned FontFace::GlyphOf(char32_t c) const {
  auto lookup = [&](FT_CharMap map, FT_ULong code) -> unsigned {
    if (!map || FT_Set_Charmap(face_, map) != 0) return 0;
    return FT_Get_Char_Index(face_, code);
  };
  if (unsigned g = lookup(unicode_, c)) return g;
  if (unsigned g = lookup(symbol_, c)) return g;
  // Symbol fonts may place their characters at U+F000 and up, so 'A' (0x41) is also tried as
  // U+F041.
  if (c < 0x100) {
    if (unsigned g = lookup(symbol_, 0xF000 | c)) return g;
  }
  return c < 0x80 ? lookup(roman_, c) : 0;
}

bool FontFace::Advance(unsigned glyph, bool vertical, double* ems) const {
  FT_Fixed advance = 0;
  const FT_Int32 flags = FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0);
  if (FT_Get_Advance(face_, glyph, flags, &advance) != 0) return false;
  *ems = static_cast<double>(advance) / face_->units_per_EM;
  return true;
}

double FontFace::ascender() const {
  return static_cast<double>(face_->ascender) / face_->units_per_EM;
}

const Geometry* FontFace::Outline(unsigned glyph, bool bold) {
  const unsigned key = OutlineKey(glyph, bold);
  if (const auto it = outlines_.find(key); it != outlines_.end()) return it->second.get();
  std::unique_ptr<Geometry> geometry;
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
      face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* outline = &face_->glyph->outline;
    bool ok = true;
    if (bold) {
      // 1 % of the em on every side, kept centred on the original outline.
      const FT_Pos strength = face_->units_per_EM / 50;
      // strength is units_per_EM / 50 in whole font units (40 for a 2048-unit em); the translation
      // then moves the grown outline back by half of that in both x and y.
      ok = FT_Outline_Embolden(outline, strength) == 0;
      FT_Outline_Translate(outline, -strength / 2, -strength / 2);
    }
    geometry = std::make_unique<Geometry>();
    geometry->fillRule = FillRule::kNonZero;
    Decomposer d{GeometryBuilder(geometry.get()), 1.0 / face_->units_per_EM};
    const FT_Outline_Funcs funcs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
    ok = ok && FT_Outline_Decompose(outline, &funcs, &d) == 0;
    if (ok && d.builder.hasFigure()) d.builder.Close();
    if (!ok) geometry.reset();
  }
  // A null result is cached too, so a glyph that fails is not loaded again.
  return (outlines_[key] = std::move(geometry)).get();
}

}  // namespace kx::maker
