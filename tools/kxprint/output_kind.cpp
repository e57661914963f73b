/*
 * Maps --format, or else the output's extension, to what the job writes, then picks the index of
 * the last filter to run. That filter is the one --stop-after names, checked against the kind;
 * otherwise the default XPS filter; otherwise the last filter that does not make XPS. A preview
 * chooses filters as printer data, and WritesPreview tells the rest of the job to picture it.
 */
#include "output_kind.h"

namespace kx::kxprint {
namespace {

enum class OutputKind { kUnknown, kXps, kPrinterData, kPreview };

OutputKind KindOfExtension(const std::string& output) {
  std::string extension;
  const std::size_t dot = output.rfind('.');
  // Only a dot after the last slash starts an extension: "out.PWG" gives ".pwg", while
  // "dir.v2/out" has none.
  if (dot != std::string::npos && output.find('/', dot) == std::string::npos)
    for (const char c : output.substr(dot)) extension.push_back(static_cast<char>(std::tolower(c)));
  if (extension == ".pwg") return OutputKind::kPrinterData;
  if (extension == ".png") return OutputKind::kPreview;
  if (extension == ".xps" || extension == ".oxps") return OutputKind::kXps;
  return OutputKind::kUnknown;
}

std::string FilterNames(const pipeline::PipelineConfig& config) {
  std::string names;
  for (const auto& filter : config.filters) names += (names.empty() ? "" : ", ") + filter.name;
  return names;
}

}  // namespace

LastFilter ChooseLastFilter(const CommandLine& line, const pipeline::PipelineConfig& config) {
  OutputKind kind = OutputKind::kUnknown;
  if (line.format == "xps") {
    kind = OutputKind::kXps;
  } else if (line.format == "pwg") {
    kind = OutputKind::kPrinterData;
  } else if (line.format == "png") {
    kind = OutputKind::kPreview;
  } else if (!line.format.empty()) {
    return {-1, "--format: '" + line.format + "' is not xps, pwg or png"};
  } else {
    kind = KindOfExtension(line.output);
  }
  // A preview is the printer's data, pictured.
  const bool preview = kind == OutputKind::kPreview;
  // From here a preview chooses filters as printer data; preview is kept only for the wording of
  // an error.
  if (preview) kind = OutputKind::kPrinterData;

  if (!line.stopAfter.empty()) {
    const int index = pipeline::LastFilterToRun(config, line.stopAfter);
    if (index < 0)
      return {-1, "--stop-after: no filter named '" + line.stopAfter + "' (the chain is " +
                      FilterNames(config) + ")"};
    // The named filter's output must match the kind: XPS for .xps, printer data for .pwg and .png;
    // an unknown extension accepts either.
    const bool xps = config.filters[static_cast<std::size_t>(index)].producesXps;
    if (kind == OutputKind::kPrinterData && xps)
      return {-1, "--stop-after " + line.stopAfter + " writes XPS, not " +
                      (preview ? "sheets to preview" : "PWG Raster")};
    if (kind == OutputKind::kXps && !xps)
      return {-1, "--stop-after " + line.stopAfter + " writes printer data, not XPS"};
    return {index, {}};
  }
  // XPS and an unknown kind, without --stop-after, run up to the filter LastFilterToRun picks for
  // an empty name; a negative index is reported as a chain with no XPS filter.
  if (kind != OutputKind::kPrinterData) {
    const int index = pipeline::LastFilterToRun(config, {});
    if (index < 0) return {-1, "the chain (" + FilterNames(config) + ") has no XPS filter"};
    return {index, {}};
  }
  // Printer data runs to the last filter that does not make XPS, searching from the end: with [a
  // (XPS), b (XPS), rip] that is index 2.
  for (int index = static_cast<int>(config.filters.size()) - 1; index >= 0; --index)
    if (!config.filters[static_cast<std::size_t>(index)].producesXps) return {index, {}};
  return {-1, "the chain (" + FilterNames(config) + ") has no filter that makes printer data"};
}

bool WritesPreview(const CommandLine& line) {
  // Follows the preview case of ChooseLastFilter: "--format xps" with "out.png" writes no preview.
  return line.format == "png" ||
         (line.format.empty() && KindOfExtension(line.output) == OutputKind::kPreview);
}

}  // namespace kx::kxprint
