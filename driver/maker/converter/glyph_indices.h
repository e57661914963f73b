// The Glyphs Indices attribute: entries separated by ';', each
// "[(codeUnits[:glyphCount])][glyphIndex][,[advance][,[uOffset][,[vOffset][,flags]]]]".
// Advances and offsets are hundredths of the em size. A field that does not parse keeps its
// default, as a printer prints what it can read.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kx::maker {

struct GlyphEntry {
  bool clusterStart = false;  // a "(c:g)" prefix opens a cluster here
  int codeUnits = 1;          // UTF-16 code units of the cluster
  int glyphCount = 1;         // entries of the cluster, this one included
  int index = -1;             // glyph id; -1 takes the character's glyph from the cmap
  std::optional<double> advance;
  double uOffset = 0;
  double vOffset = 0;
};

// Cluster counts above this are cut to it: no cluster spans more of a run.
inline constexpr int kMaxClusterSize = 1 << 16;

// At most `maxEntries` entries are read; the rest of the text is ignored.
std::vector<GlyphEntry> ParseIndices(std::string_view text, std::size_t maxEntries);

}  // namespace kx::maker
