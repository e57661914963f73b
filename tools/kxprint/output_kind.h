// What kxprint writes: an XPS document (the chain up to its last XPS filter), printer data
// (the whole chain through kxrip, PWG Raster) or a preview of the printer data (PNG). Chosen by
// --format, else by the output file's extension (".pwg" printer data; ".png" a preview; ".xps",
// ".oxps" XPS), else by the filter --stop-after names, else XPS.
#pragma once

#include <string>

#include "command_line.h"
#include "pipeline_config.h"

namespace kx::kxprint {

struct LastFilter {
  int index = -1;     // the last filter to run; -1 with an error
  std::string error;  // a usage error
};

LastFilter ChooseLastFilter(const CommandLine& line, const pipeline::PipelineConfig& config);

// The job writes a PNG preview (--format png, or a ".png" output without --format).
bool WritesPreview(const CommandLine& line);

}  // namespace kx::kxprint
