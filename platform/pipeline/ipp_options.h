// Job options by their IPP/CUPS names ("number-up=4", "sides=two-sided-long-edge"), turned into
// a print ticket delta of the driver's features. One table, shared by kxprint's -O and the CUPS
// filter, which receives the same space-separated NAME=VALUE list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx::pipeline {

struct IppOptionInfo {
  std::string_view name;
  std::string_view values;        // what is accepted, for the listing and the error line
  std::string_view defaultValue;  // what the driver's default ticket gives
};

// The table, sorted by name.
std::span<const IppOptionInfo> IppOptionTable();

// "NAME  VALUES  (default DEFAULT)" lines, one per option.
std::string IppOptionListing();

using IppOptionPairs = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1 b=2" (as lp -o and CUPS take them) onto `pairs`; a bare NAME means NAME=true.
// Returns an error line, empty when the text is good.
std::string SplitIppOptions(std::string_view text, IppOptionPairs& pairs);

struct IppDelta {
  std::string ticket;  // a print ticket delta with the options' features; empty on error
  std::string error;   // one line naming the option and what it accepts
};

// The options, later ones winning, as a print ticket delta.
IppDelta IppOptionsToDelta(const IppOptionPairs& pairs);

// A print ticket with no settings: the base a delta merges over when there is no other.
std::string EmptyPrintTicket();

}  // namespace kx::pipeline
