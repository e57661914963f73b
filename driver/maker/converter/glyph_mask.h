// Glyphs rasterised once into 8-bit coverage masks and kept for the job (all its faces share one
// budget):
// text repeats the same few glyphs at the same size, and compositing a mask is far cheaper than
// filling the outline again for every character and every band it crosses. A glyph is rasterised
// at one of kSubpixel × kSubpixel pen positions within a pixel, so it lands within an eighth of a
// pixel of where its outline would.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "geometry.h"
#include "matrix.h"

namespace kx::maker {

struct GlyphMask {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{
      nullptr, cairo_surface_destroy};  // null: the glyph covers no pixel
  int x = 0, y = 0;                     // the mask's top-left corner from the pen's pixel
};

class GlyphMaskCache {
 public:
  static constexpr int kSubpixel = 4;  // pen positions per pixel, across and down
  // Glyphs drawn with an em larger than this (device pixels), or whose mask would be wider or
  // taller than kMaxSide, are filled as outlines.
  static constexpr double kMaxEm = 256;
  static constexpr double kMaxSide = 4 * kMaxEm;
  // Bytes of masks kept; past it the cache starts again.
  static constexpr std::size_t kBudget = 16u << 20;

  // The mask of `outline` (ems, y up as the font has it; `key` names it within face `face`)
  // under `shape` (ems to device pixels, without translation) for a pen at subpixel position
  // (phaseX, phaseY) of its pixel; null when the glyph is too large to keep or cairo fails, and
  // it is to be filled as an outline.
  const GlyphMask* Mask(uint64_t face, const Geometry& outline, unsigned key, const Matrix& shape,
                        int phaseX, int phaseY);

  std::size_t bytes() const { return bytes_; }

  // The size of an em in device pixels under `shape`, along its longer axis.
  static double EmPixels(const Matrix& shape);

 private:
  struct Key {
    uint64_t face;
    unsigned glyph;
    int phase;
    double m11, m12, m21, m22;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  std::unordered_map<Key, GlyphMask, KeyHash> masks_;
  std::size_t bytes_ = 0;
};

}  // namespace kx::maker
