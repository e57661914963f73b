/*
 * Turns the queue's PPD defaults and cupsd's option string into the driver's IPP option pairs,
 * stopping at the first error. PPD choices go through MapPpdChoice, and IPP names pass only when
 * the option table lists them. A checked page-ranges value is kept apart, unknown kx- names become
 * errors, and every other name is collected as ignored.
 */
#include "cups_options.h"

#include <cups/cups.h>

#include <algorithm>

#include "page_ranges.h"
#include "ppd_choices.h"

namespace kx::kxtopwg {
namespace {

bool InTable(std::string_view name) {
  // binary_search needs the table sorted by name, and it compares names only.
  const auto table = pipeline::IppOptionTable();
  return std::binary_search(table.begin(), table.end(), pipeline::IppOptionInfo{name, {}, {}},
                            [](const pipeline::IppOptionInfo& a, const pipeline::IppOptionInfo& b) {
                              return a.name < b.name;
                            });
}

// Adds the IPP option of a PPD choice; false with `error` set when the choice is unknown.
bool AddPpdChoice(std::string_view keyword, std::string_view choice, FilterOptions& result) {
  PpdMapping mapped = MapPpdChoice(keyword, choice);
  if (!mapped.error.empty()) {
    result.error = std::move(mapped.error);
    return false;
  }
  if (mapped.option) result.pairs.push_back(std::move(*mapped.option));
  return true;
}

}  // namespace

FilterOptions CupsOptionsToIpp(const char* options, const pipeline::IppOptionPairs& ppdDefaults) {
  FilterOptions result;
  for (const auto& [keyword, choice] : ppdDefaults)
    if (!AddPpdChoice(keyword, choice, result)) return result;

  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options, 0, &parsed);
  // A negative count is clamped to zero, giving an empty span.
  const std::span<const cups_option_t> all(parsed, static_cast<std::size_t>(std::max(count, 0)));
  for (const cups_option_t& option : all)
    if (IsPpdKeyword(option.name) && !AddPpdChoice(option.name, option.value, result)) break;
  // A second pass puts the IPP names after the PPD-derived choices, so they win.
  for (const cups_option_t& option : all) {
    if (!result.error.empty()) break;
    const std::string_view name = option.name;
    if (IsPpdKeyword(name)) continue;
    if (name == "page-ranges") {
      std::string why;
      // A parse that yields no page yet gives no reason is still refused, as "no page".
      if (pipeline::PageRanges::Parse(option.value, why).Empty() && why.empty()) why = "no page";
      if (!why.empty()) result.error = "option page-ranges: " + why;
      result.pageRanges = option.value;
    } else if (InTable(name)) {
      result.pairs.emplace_back(name, option.value);
    } else if (name.starts_with("kx-")) {
      result.error = pipeline::IppOptionsToDelta({{std::string(name), option.value}}).error;
    } else {
      result.ignored.push_back(std::string(name) + "=" + option.value);
    }
  }
  // Freed only after both loops, because the span and the name views point into parsed.
  cupsFreeOptions(count, parsed);
  // The whole list is validated once more, so a value that passed alone can still be refused.
  if (result.error.empty()) result.error = pipeline::IppOptionsToDelta(result.pairs).error;
  return result;
}

}  // namespace kx::kxtopwg
