// Renders a built page band by band and hands the rows to the printer-control library through
// the converter context's page sink: the page is asked for, each band is cleared to white
// paper, drawn, turned into the printer's samples and written before the next one is drawn.
#pragma once

#include <cstdint>

#include "kxmaker_session.h"
#include "page_builder.h"

namespace kx::maker {

// Bytes of cairo surface a band may take (at least 16 rows): small enough to stay in the
// processor cache between drawing and conversion; at 300 dpi A4 that is 26 rows.
inline constexpr std::size_t kBandBytes = 256 << 10;

uint32_t BandRows(uint32_t width, uint32_t height);

// False when the sink refuses the page or a write, or the job is cancelled.
bool RenderPage(const PageBuilder& page, const PageDevice& device, KxConverterContext* context);

}  // namespace kx::maker
