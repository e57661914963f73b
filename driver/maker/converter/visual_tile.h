// The tiles of a page's visual brushes. A visual is drawn when its brush is placed on an
// element, at the device resolution of the whole matrix from the visual's space to the device
// (viewbox onto viewport, the brush's transform, the element's transform and everything above
// it): an enlarged element gets a sharp tile, a shrunk one a small tile. Tiles are at most
// kMaxSide pixels a side and charged to the page's pixel budget; one instance serves one page
// and keeps its tiles, so a brush placed twice at the same size is drawn once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "brush.h"
#include "display_list.h"
#include "tile_surface.h"

namespace kx::maker {

// The visual of a visual brush: its drawing in its own space, and the bounds of what it paints
// there (strokes to half their thickness).
// Visual brushes inside it are left unplaced: their tiles are drawn with its own.
struct Visual {
  DisplayList list;
  Rect bounds = Rect::Empty();
};
using VisualPtr = std::shared_ptr<const Visual>;

struct TileSize {
  int width = 1;
  int height = 1;
};

class VisualTiles {
 public:
  static constexpr int kMaxSide = 4096;
  // Visual brushes inside visuals inside visuals...: deeper ones paint nothing.
  static constexpr int kMaxNesting = 16;
  // Tiles drawn, and operations drawn into them, a page: a visual used many times at many
  // sizes takes a tile it already has beyond these.
  static constexpr int kMaxTiles = 4096;
  static constexpr uint64_t kMaxOps = uint64_t{1} << 22;

  explicit VisualTiles(PixelBudget budget) : budget_(std::move(budget)) {}

  // The pixels of the tile of `brush` (a visual brush with its viewport known) placed under
  // `toDevice` (element space to device pixels).
  static TileSize SizeFor(const Brush& brush, const Matrix& toDevice);

  // `brush` with its tile drawn for `toDevice`; a brush that needs no tile as it is; a brush
  // that paints nothing (Brush::Unsupported) when its tile cannot be drawn.
  BrushPtr Place(const BrushPtr& brush, const Matrix& toDevice);

  // A copy of `list` with the visual brushes of its operations placed, `base` taking the
  // list's space to device pixels (a visual drawn into a tile of its own).
  DisplayList PlaceAll(const DisplayList& list, const Matrix& base);

 private:
  // What a tile shows: the visual, its viewbox, tile mode and opacity, and its pixel size.
  using Key = std::tuple<const Visual*, double, double, double, double, TileMode, double, int, int>;
  struct Tile {
    VisualPtr visual;  // keeps the key's visual alive
    ImagePtr surface;
    Rect source;
  };

  const Tile* Draw(const Brush& brush, const Key& key, TileSize size);
  const Tile* AnyOf(const Key& key) const;  // a tile of the same content at another size

  PixelBudget budget_;
  std::map<Key, Tile> tiles_;
  int depth_ = 0;
  uint64_t ops_ = 0;
};

}  // namespace kx::maker
