// Job options given apart from the job ticket file (kxprint -O, the CUPS filter's options) win
// over it: the sequence gets its own ticket, then the job ticket file, then the options' delta,
// each merged over the last by the print ticket service, so settings nobody named stay.
#pragma once

#include <string>

#include "package_reader.h"

namespace kx::pipeline {

// Makes `reader` attach the options' delta over whatever job ticket it already attaches.
// Throws xps::PackageError with the service's words when the delta cannot be merged.
void AddOptionsTicket(xps::ReaderOptions& reader, const std::string& optionsDelta,
                      const std::string& printerName);

// The options' delta merged over `base` through the print ticket service. The service brings a
// parameter out of range within it; here that is refused instead: the returned line names the
// parameter and its range. Empty when every value was kept.
std::string CheckOptionsTicket(const std::string& base, const std::string& optionsDelta,
                               const std::string& printerName);

}  // namespace kx::pipeline
