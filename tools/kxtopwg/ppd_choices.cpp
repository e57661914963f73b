/*
 * Turns PPD keyword/choice pairs into IPP option pairs and reads a PPD's *Default lines.
 * ReadPpdDefaults keeps only keywords IsPpdKeyword accepts. MapPpdChoice maps each choice through
 * fixed tables, the CUPS media lookup, or as given, and returns an error line for any choice it
 * cannot map.
 */
#include "ppd_choices.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace kx::kxtopwg {
namespace {

struct Choice {
  std::string_view ppd;
  std::string_view ipp;
};

constexpr Choice kDuplex[] = {{"None", "one-sided"},
                              {"DuplexNoTumble", "two-sided-long-edge"},
                              {"DuplexTumble", "two-sided-short-edge"}};
// IPP print-quality values: 3 draft, 4 normal, 5 high.
constexpr Choice kQuality[] = {{"Draft", "3"}, {"Normal", "4"}, {"High", "5"}};

std::string_view Find(std::span<const Choice> choices, std::string_view ppd) {
  for (const Choice& choice : choices)
    if (choice.ppd == ppd) return choice.ipp;
  return {};
}

// A PPD size name as a media value of the option table: its PWG name when the table knows it,
// else the size itself in millimetres.
std::string MediaFor(std::string_view pageSize) {
  // CUPS gives width and length in hundredths of a millimetre. An unknown size name gives an empty
  // value, which MapPpdChoice reports as an unknown choice.
  const pwg_media_t* media = pwgMediaForPPD(std::string(pageSize).c_str());
  if (!media) return {};
  const std::string pwg = media->pwg;
  // Uses the PWG name only if the option table accepts it as media.
  if (pipeline::IppOptionsToDelta({{"media", pwg}}).error.empty()) return pwg;
  char size[64];
  // For example, A4 (21000 x 29700) becomes 210.00x297.00mm.
  std::snprintf(size, sizeof size, "%d.%02dx%d.%02dmm", media->width / 100, media->width % 100,
                media->length / 100, media->length % 100);
  return size;
}

// Sorted by keyword.
constexpr std::string_view kKeywords[] = {"ColorModel", "Duplex",     "PageRegion",
                                          "PageSize",   "Resolution", "cupsPrintQuality"};

constexpr std::size_t kMaxPpdBytes = 4 << 20;
constexpr std::size_t kMaxLineBytes = 4096;

}  // namespace

// binary_search needs kKeywords kept in sorted order.
bool IsPpdKeyword(std::string_view keyword) {
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), keyword);
}

PpdMapping MapPpdChoice(std::string_view keyword, std::string_view choice) {
  std::string option;
  std::string value;
  if (keyword == "ColorModel") {
    // RGB needs no option. Any other ColorModel choice leaves value empty and is reported as
    // unknown.
    if (choice == "RGB") return {};
  } else if (keyword == "PageSize" || keyword == "PageRegion") {
    option = "media";
    value = MediaFor(choice);
  } else if (keyword == "Duplex") {
    option = "sides";
    value = Find(kDuplex, choice);
  } else if (keyword == "cupsPrintQuality") {
    option = "print-quality";
    value = Find(kQuality, choice);
  } else if (keyword == "Resolution") {
    option = "printer-resolution";
    value = choice;
  }
  if (value.empty())
    return {
        {},
        "PPD option " + std::string(keyword) + ": unknown choice '" + std::string(choice) + "'"};
  return {std::make_pair(option, value), {}};
}

PpdDefaults ReadPpdDefaults(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {{}, path + ": cannot read the PPD"};
  PpdDefaults defaults;
  std::string line;
  std::size_t read = 0;
  constexpr std::string_view kDefault = "*Default";
  while (std::getline(file, line)) {
    // Counts one byte for each newline that getline strips, so the total follows the file's size
    // for the 4 MiB bound.
    read += line.size() + 1;
    if (read > kMaxPpdBytes || line.size() > kMaxLineBytes)
      return {{}, path + ": not a PPD (too large or a line too long)"};
    if (!line.starts_with(kDefault)) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // For "*DefaultPageSize: A4\r" the keyword is "PageSize". start and end then trim blanks and
    // the trailing \r to give "A4".
    const std::string keyword = line.substr(kDefault.size(), colon - kDefault.size());
    if (!IsPpdKeyword(keyword)) continue;
    const std::size_t start = line.find_first_not_of(" \t", colon + 1);
    const std::size_t end = line.find_last_not_of(" \t\r");
    // A line with nothing after the colon is skipped.
    if (start == std::string::npos || end < start) continue;
    defaults.choices.emplace_back(keyword, line.substr(start, end - start + 1));
  }
  return defaults;
}

}  // namespace kx::kxtopwg
