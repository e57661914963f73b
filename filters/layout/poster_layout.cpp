/*
 * Keeps the poster grid and computes the transform and clip of the current tile. SetRecord lays
 * out the grid, and SetSizes sets the tile size and the enlargement from the page's area.
 * ComputeTile rebuilds its results only after one of these, or AdvanceTile, has marked them dirty.
 */
#include "poster_layout.h"

#include <algorithm>

namespace kx {

void PosterLayout::Reset() { *this = PosterLayout{}; }

void PosterLayout::SetRecord(const PosterSettings& settings) {
  record = settings;
  // Negative counts become 0, which makes the poster inactive, and counts above 25 become 25, a 5
  // by 5 grid.
  record.sheetsPerPage = std::clamp(record.sheetsPerPage, 0, kMaxSheetsPerPage);
  const int sheets = record.sheetsPerPage;
  // For 9 sheets n is 3, and the tiles are laid out row by row, so index 5 maps to column 2, row
  // 1; a count such as 6 gets the single tile 0.
  const int n = sheets == 4 ? 2 : sheets == 9 ? 3 : sheets == 16 ? 4 : sheets == 25 ? 5 : 1;
  columns = rows = n;
  tileMap.clear();
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) tileMap[column + row * n] = {column, row};
  posterDirty = true;
}

void PosterLayout::SetSizes(const SheetMedia& page) {
  tileWidth = ToPageUnits(page.area.extentWidth);
  tileHeight = ToPageUnits(page.area.extentHeight);
  originX = ToPageUnits(page.area.originWidth);
  originY = ToPageUnits(page.area.originHeight);
  totalWidth = static_cast<float>(columns) * tileWidth;
  totalHeight = static_cast<float>(rows) * tileHeight;
  // Since the totals are n tiles wide and high, scale equals n, e.g. 3 for a 3 by 3 grid; a zero
  // tile size falls back to columns.
  scale = tileWidth > 0 && tileHeight > 0
              ? std::min(totalHeight / tileHeight, totalWidth / tileWidth)
              : static_cast<float>(columns);
  posterDirty = true;
}

void PosterLayout::ComputeTile() {
  if (!posterDirty) return;
  posterDirty = false;
  tileTransform.Reset();
  tileTransform.Scale(scale, scale);
  // The enlargement keeps the imageable origin where it is.
  const Gdiplus::PointF origin = tileTransform.Apply({originX, originY});
  // With scale 3 and origin (10, 20) the origin maps to (30, 60), so the translation is (-20,
  // -40).
  tileTransform.Translate(originX - origin.X, originY - origin.Y);
  const auto tile = tileMap.find(tileIndex);
  // An index with no grid entry, as happens past tile 0 for a count without a grid, draws tile (0,
  // 0).
  const auto [column, row] = tile == tileMap.end() ? std::pair{0, 0} : tile->second;
  tileTransform.Translate(-static_cast<float>(column) * tileWidth,
                          -static_cast<float>(row) * tileHeight);
  // Each tile shows tileWidth / scale of the page; with tileWidth 300, scale 3, column 2 and
  // originX 10, the clip runs from x 210 to 310.
  tileClip[0] = tileWidth / scale * static_cast<float>(column) + originX;
  tileClip[1] = tileHeight / scale * static_cast<float>(row) + originY;
  tileClip[2] = tileClip[0] + tileWidth / scale;
  tileClip[3] = tileClip[1] + tileHeight / scale;
}

void PosterLayout::AdvanceTile() {
  // The index wraps after the last tile, and it stays 0 when sheetsPerPage is 0.
  if (++tileIndex >= record.sheetsPerPage) tileIndex = 0;
  posterDirty = true;
}

}  // namespace kx
