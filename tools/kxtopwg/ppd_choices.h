// The PPD side of a CUPS queue: the choices of the driver's PPD (PageSize, Duplex, Resolution,
// cupsPrintQuality) as the IPP option names of the one option table, and the queue's defaults
// read from the PPD file cupsd names in $PPD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ipp_options.h"

namespace kx::kxtopwg {

// Whether `keyword` is a PPD main keyword this driver maps (or knowingly ignores).
bool IsPpdKeyword(std::string_view keyword);

// The IPP option for a PPD choice, e.g. Duplex=DuplexTumble as sides=two-sided-short-edge.
// Nothing for a keyword that needs nothing (ColorModel: the printer has one); an `error` line
// for a choice the driver does not know.
struct PpdMapping {
  std::optional<std::pair<std::string, std::string>> option;
  std::string error;
};
PpdMapping MapPpdChoice(std::string_view keyword, std::string_view choice);

// The "*DefaultKEYWORD: CHOICE" lines of a PPD, for the keywords above, in file order.
// An error line when the file cannot be read or is out of bounds.
struct PpdDefaults {
  pipeline::IppOptionPairs choices;  // keyword, choice
  std::string error;
};
PpdDefaults ReadPpdDefaults(const std::string& path);

}  // namespace kx::kxtopwg
