// The job's options as cupsd hands them to a filter (argv[5], "name=value ..."), and the queue's
// PPD defaults, turned into IPP options of the one option table: PPD defaults first, then the
// PPD choices cupsd derived for the job, then the IPP names themselves, later ones winning.
//
// cupsd passes options of its own (job-uuid, job-originating-host-name, time-at-creation,
// finishings, ...) and whatever a user wrote after lp -o; those the driver has no use for are
// ignored, as every CUPS filter does. A name under the driver's own "kx-" prefix that the table
// does not have, or a bad value, is an error: printing something else than was asked for would
// waste paper.
#pragma once

#include <string>
#include <vector>

#include "ipp_options.h"

namespace kx::kxtopwg {

struct FilterOptions {
  pipeline::IppOptionPairs pairs;    // in the order they apply, the later winning
  std::vector<std::string> ignored;  // "name=value", the options that were ignored
  std::string pageRanges;            // lp's page-ranges, checked; empty: every page
  std::string error;                 // one line; empty when the options are good
};

FilterOptions CupsOptionsToIpp(const char* options, const pipeline::IppOptionPairs& ppdDefaults);

}  // namespace kx::kxtopwg
