/*
 * Derives a Windows language ID from the process's locale variables. The first non-empty of
 * LC_ALL, LC_MESSAGES and LANG is cut to its language and country. That name is then looked up in
 * a sorted table, first as "ll_CC", then as "ll" alone.
 */
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "winnls.h"

namespace {

constexpr LANGID kEnglishUnitedStates = 0x0409;

struct LocaleLanguage {
  std::string_view name;  // "ll" or "ll_CC"
  LANGID id;
};

// Sorted by name; a language alone stands for its main country.
constexpr LocaleLanguage kLanguages[] = {
    {"cs", 0x0405},    {"da", 0x0406},    {"de", 0x0407},    {"de_AT", 0x0C07}, {"de_CH", 0x0807},
    {"de_LU", 0x1007}, {"en", 0x0409},    {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_GB", 0x0809},
    {"en_IE", 0x1809}, {"en_NZ", 0x1409}, {"es", 0x0C0A},    {"es_MX", 0x080A}, {"fi", 0x040B},
    {"fr", 0x040C},    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"hu", 0x040E},
    {"it", 0x0410},    {"it_CH", 0x0810}, {"ja", 0x0411},    {"ko", 0x0412},    {"nb", 0x0414},
    {"nl", 0x0413},    {"nl_BE", 0x0813}, {"no", 0x0414},    {"pl", 0x0415},    {"pt", 0x0816},
    {"pt_BR", 0x0416}, {"ru", 0x0419},    {"sv", 0x041D},    {"tr", 0x041F},    {"zh", 0x0804},
    {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_TW", 0x0404},
};
// Checked at compile time because Find's binary search gives wrong answers on an unsorted table.
static_assert(std::is_sorted(std::begin(kLanguages), std::end(kLanguages),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));

const LocaleLanguage* Find(std::string_view name) {
  const auto* found = std::lower_bound(
      std::begin(kLanguages), std::end(kLanguages), name,
      [](const LocaleLanguage& entry, std::string_view key) { return entry.name < key; });
  // lower_bound yields the first entry not less than the name; only an equal name counts as a hit.
  return found != std::end(kLanguages) && found->name == name ? found : nullptr;
}

// The locale name the C library would use for messages.
std::string_view ProcessLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

extern "C" LANGID GetSystemDefaultLangID() {
  std::string_view locale = ProcessLocale();
  // Drops the codeset and modifier: "de_DE.UTF-8" becomes "de_DE", and "sr_RS@latin" becomes
  // "sr_RS".
  locale = locale.substr(0, std::min(locale.find_first_of(".@"), locale.size()));
  if (const LocaleLanguage* exact = Find(locale)) return exact->id;
  // Falls back to the language alone: "de_DE" is not listed, so "de" gives 0x0407. With no '_',
  // find gives npos and the whole name is tried again.
  if (const LocaleLanguage* language = Find(locale.substr(0, locale.find('_'))))
    return language->id;
  // Also reached for an unset locale, since the empty name matches no entry.
  return kEnglishUnitedStates;
}
