// Renders a built page band by band and hands the rows to the printer-control library through
// the converter context's page sink: the page is asked for, and each band is cleared to white
// paper, drawn and turned into the printer's samples on a worker thread while the band before it
// is written.
#pragma once

#include <cstdint>

#include "kxmaker_session.h"
#include "page_builder.h"

namespace kx::maker {

// Bytes of cairo surface a band may take (at least 16 rows): small enough to stay in the
// processor's second-level cache between drawing and conversion, large enough that the hand-over
// between the two threads is rare; at 300 dpi A4 that is 105 rows.
inline constexpr std::size_t kBandBytes = 1 << 20;

uint32_t BandRows(uint32_t width, uint32_t height);

// False when the sink refuses the page or a write, or the job is cancelled.
bool RenderPage(const PageBuilder& page, const PageDevice& device, KxConverterContext* context);

}  // namespace kx::maker
