// The clip and the cut-out marks of a poster tile, drawn along the printable area of the sheet
// (an ImageableAreaSettings in microns): the start of a Canvas that clips the page's content
// to that area, and a Path of twelve short black strokes at its corners and edge middles.
#pragma once

#include "media_size_settings.h"
#include "text_buffer.h"

namespace kx {

// "<Canvas Clip=\"M x,y h w v h h -w v -h z\" >" of the area.
void AppendClipCanvasStart(TextBuffer& out, const ImageableAreaSettings& area);
// The Path of the marks, 0.64 inside the area's edges, each stroke a fifteenth of the edge.
void AppendCutOutPath(TextBuffer& out, const ImageableAreaSettings& area);

}  // namespace kx
