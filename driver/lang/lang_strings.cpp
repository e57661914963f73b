// The driver's language resources: weekday, month and AM/PM names for the header/footer line,
// in the language of the process locale (German for "de", else English). The string IDs are
// the bases the print job names in "DataTimeID" plus the weekday, month or half day.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kx/string_table.h"

namespace {

struct Language {
  const WCHAR* shortWeekdays[7];
  const WCHAR* weekdays[7];
  const WCHAR* months[12];
  const WCHAR* halfDays[2];
};

constexpr Language kEnglish = {
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"AM", u"PM"}};

constexpr Language kGerman = {
    {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
    {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
    {u"Januar", u"Februar", u"M\u00e4rz", u"April", u"Mai", u"Juni", u"Juli", u"August",
     u"September", u"Oktober", u"November", u"Dezember"},
    {u"vorm.", u"nachm."}};

// The bases of "DataTimeID": short weekday, weekday, month, half day (twice: "a" and "A").
enum : UINT { kShortWeekdays = 100, kWeekdays = 110, kMonths = 120, kHalfDays = 140 };

// The locale's name: the C library's when a program chose one, else the environment's.
const char* LocaleName() {
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  if (name && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0) return name;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

const Language& CurrentLanguage() {
  return std::strncmp(LocaleName(), "de", 2) == 0 ? kGerman : kEnglish;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const WCHAR* KxStringTable(UINT id) {
  const Language& language = CurrentLanguage();
  if (id >= kShortWeekdays && id < kShortWeekdays + 7) return language.shortWeekdays[id - 100];
  if (id >= kWeekdays && id < kWeekdays + 7) return language.weekdays[id - kWeekdays];
  if (id >= kMonths && id < kMonths + 12) return language.months[id - kMonths];
  if (id >= kHalfDays && id < kHalfDays + 2) return language.halfDays[id - kHalfDays];
  return nullptr;
}
