/*
 * Builds the text a text overlay draws. A watermark takes its item's text. A header or footer line
 * reads the driver's configuration path through the printer handle, loads the language library
 * beside it and reads the name bases from the property bag. It then formats the date and time
 * templates from their codes and the job's time, and appends the identification. With a job cache,
 * composed lines are remembered under a key of every input and libraries go to the job's set;
 * without one, the library is freed on return.
 */
#include "compose_overlay_text.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "kx/hresult_error.h"
#include "kx/scoped_variant.h"
#include "kx/wide_format.h"
#include "securitybaseapi.h"
#include "text_template.h"
#include "winbase.h"
#include "winspool.h"
#include "winuser.h"

namespace kx {
namespace {

// Longest path, property text and codes string taken from the driver and the ticket.
constexpr std::size_t kMaxText = MAX_PATH;
// A loaded name is cut to this many characters with its terminator.
constexpr int kNameBuffer = 200;

// The string bases of "DataTimeID", by the code that uses them.
struct NameBases {
  UINT shortWeekday = 0;  // "w"
  UINT weekday = 0;       // "W"
  UINT month = 0;         // "M"
  UINT halfDayLower = 0;  // "a"
  UINT halfDayUpper = 0;  // "A"
};

// GetLastError can be zero after a failed call; E_FAIL then keeps the result a failure.
HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// Frees a library unless the job keeps it.
struct LibraryCloser {
  bool kept = false;
  // kept is set when the library came through the job's LanguageLibraries, so the handle is not
  // freed here.
  void operator()(HINSTANCE__* module) const {
    if (!kept) FreeLibrary(module);
  }
};
using Library = std::unique_ptr<HINSTANCE__, LibraryCloser>;

HMODULE LoadFrom(LanguageLibraries* kept, const std::u16string& path) {
  return kept ? kept->Load(path) : LoadLibraryW(path.c_str());
}

std::u16string Cut(std::u16string_view text) { return std::u16string(text.substr(0, kMaxText)); }

HRESULT ReadConfigPath(HANDLE printer, std::u16string* path) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  // The first call only learns the size needed; its failure is expected and ignored.
  std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(DRIVER_INFO_2W)));
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()),
                         &needed))
    return LastErrorResult();
  // pConfigFile points into buffer, so it is copied out before buffer goes; a null pointer gives
  // an empty path.
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  *path = info->pConfigFile ? Cut(info->pConfigFile) : std::u16string();
  return S_OK;
}

bool ReadStringProperty(IPrintPipelinePropertyBag* bag, const WCHAR* name, std::u16string* text) {
  ScopedVariant value;
  if (!bag || FAILED(bag->GetProperty(name, value.Out())) || value.Get().vt != VT_BSTR ||
      !value.Get().bstrVal)
    return false;
  *text = Cut(value.Get().bstrVal);
  return true;
}

// The language library next to the driver's configuration file, else that file itself.
HRESULT LoadLanguageLibrary(const std::u16string& configPath, IPrintPipelinePropertyBag* bag,
                            LanguageLibraries* kept, Library* library) {
  std::u16string path = configPath;
  std::u16string name;
  // The directory part ends at the last backslash, slash or colon: configuration path x\cfg.dll
  // with name lang.dll gives x\lang.dll.
  const std::size_t separator = configPath.find_last_of(u"\\/:");
  if (ReadStringProperty(bag, u"LangDllName64", &name) && separator != std::u16string::npos)
    path = Cut(configPath.substr(0, separator + 1) + name);
  // The deleter's flag is set before the handle goes in, so a kept handle is never freed by this
  // unique_ptr.
  library->get_deleter().kept = kept != nullptr;
  library->reset(LoadFrom(kept, path));
  // When the named library does not load, or there was no name, the configuration file itself is
  // loaded as the library.
  if (!*library) library->reset(LoadFrom(kept, configPath));
  return *library ? S_OK : LastErrorResult();
}

// Five decimal numbers separated by commas; anything else leaves every base 0.
NameBases ReadNameBases(IPrintPipelinePropertyBag* bag) {
  NameBases bases;
  std::u16string text;
  if (!ReadStringProperty(bag, u"DataTimeID", &text)) return bases;
  std::vector<UINT> tokens;
  std::size_t at = 0;
  // Empty fields between commas are skipped, not counted: ",10,,20" gives two tokens.
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(u',', at);
    if (start == std::u16string::npos) break;
    const std::size_t end = std::min(text.find(u',', start), text.size());
    UINT value = 0;
    // Digits are read up to the first other character, which ends the number but not the field:
    // "12x3" gives 12, and a field with no leading digit gives 0.
    for (std::size_t i = start; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
      value = value * 10 + static_cast<UINT>(text[i] - u'0');
    tokens.push_back(value);
    at = end;
  }
  // Only exactly five numbers are taken; with four or six, every base stays 0.
  if (tokens.size() == 5) bases = {tokens[0], tokens[1], tokens[2], tokens[3], tokens[4]};
  return bases;
}

HRESULT LoadName(HMODULE library, UINT id, std::u16string* name) {
  WCHAR buffer[kNameBuffer];
  const int length = LoadStringW(library, id, buffer, kNameBuffer);
  if (length <= 0) return LastErrorResult();
  name->assign(buffer, static_cast<std::size_t>(length));
  return S_OK;
}

// Walks the codes, collecting at most four arguments; fails when a name cannot be loaded.
template <class Collect>
HRESULT CollectArguments(std::u16string_view codes, TemplateArguments* arguments,
                         Collect&& collect) {
  std::size_t used = 0;
  codes = codes.substr(0, kMaxText);
  for (std::size_t at = 0; at < codes.size() && used < arguments->size(); ++at) {
    TemplateArgument& argument = (*arguments)[used];
    bool taken = false;
    // collect may move at forward to consume extra characters, as the y code does with its offset;
    // taken says whether the slot was filled.
    const HRESULT hr = collect(codes, &at, &argument, &taken);
    if (FAILED(hr)) return hr;
    if (taken) ++used;
  }
  return S_OK;
}

// "y" takes the year plus or minus the decimal number after it.
int YearWithOffset(int year, std::u16string_view codes, std::size_t* at) {
  // at points at the y. An offset is an optional minus sign and then decimal digits: with year
  // 1000, "y-2" gives 998 and leaves at on the 2, and "y5" gives 1005.
  std::size_t next = *at + 1;
  const bool minus = next < codes.size() && codes[next] == u'-';
  if (minus) ++next;
  long offset = 0;
  bool digits = false;
  while (next < codes.size() && codes[next] >= u'0' && codes[next] <= u'9') {
    // Digits past the cap are still consumed but no longer change offset, which keeps it within
    // long.
    if (offset < 100000) offset = offset * 10 + (codes[next] - u'0');
    digits = true;
    ++next;
  }
  // A bare y gives the year. "y-" with no digits still consumes the minus and gives the year
  // unchanged.
  if (!digits && !minus) return year;
  *at = next - 1;
  return static_cast<int>(minus ? year - offset : year + offset);
}

HRESULT DateArguments(const OverlayParams& params, HMODULE library, const NameBases& bases,
                      TemplateArguments* arguments) {
  const SYSTEMTIME& time = params.jobTime;
  return CollectArguments(
      params.headerFooter.dateCodes, arguments,
      [&](std::u16string_view codes, std::size_t* at, TemplateArgument* argument, bool* taken) {
        *taken = true;
        switch (codes[*at]) {
          case u'M':
            argument->isName = true;
            // wMonth runs from 1, so month 1 loads the base string itself: with base 100, month 3
            // loads string 102.
            return LoadName(library, bases.month + time.wMonth - 1, &argument->name);
          case u'W':
            argument->isName = true;
            // wDayOfWeek runs from 0 and is added to the base as it is; when DataTimeID was
            // unreadable, every base is 0.
            return LoadName(library, bases.weekday + time.wDayOfWeek, &argument->name);
          case u'w':
            argument->isName = true;
            return LoadName(library, bases.shortWeekday + time.wDayOfWeek, &argument->name);
          case u'd':
            argument->number = time.wDay;
            return S_OK;
          case u'm':
            argument->number = time.wMonth;
            return S_OK;
          case u'y':
            argument->number = YearWithOffset(time.wYear, codes, at);
            return S_OK;
          default:
            *taken = false;
            return S_OK;
        }
      });
}

void TimeArguments(const OverlayParams& params, HMODULE library, const NameBases& bases,
                   TemplateArguments* arguments) {
  const SYSTEMTIME& time = params.jobTime;
  const auto halfDay = [&](UINT base, TemplateArgument* argument) {
    argument->isName = true;
    // wHour / 12 picks the base string for hours 0 to 11 and the next one for 12 to 23. A string
    // that cannot be loaded falls back to AM or PM, so the time never fails.
    if (FAILED(LoadName(library, base + time.wHour / 12, &argument->name)))
      argument->name = time.wHour < 12 ? u"AM" : u"PM";
  };
  CollectArguments(
      params.headerFooter.timeCodes, arguments,
      [&](std::u16string_view codes, std::size_t* at, TemplateArgument* argument, bool* taken) {
        *taken = true;
        switch (codes[*at]) {
          case u'A':
            halfDay(bases.halfDayUpper, argument);
            break;
          case u'a':
            halfDay(bases.halfDayLower, argument);
            break;
          case u'H': {
            // H is the 12-hour clock: hour 0 shows as 12, and hour 13 as 1.
            const int hour = time.wHour % 12;
            argument->number = hour == 0 ? 12 : hour;
            break;
          }
          case u'h':
            argument->number = time.wHour;
            break;
          case u'm':
            argument->number = time.wMinute;
            break;
          case u's':
            argument->number = time.wSecond;
            break;
          default:
            *taken = false;
        }
        return S_OK;
      });
}

// The name of the job's user: the ticket's, else the one the pipeline's token stands for.
std::u16string UserName(const OverlayParams& params) {
  if (!params.jobInfo.defaultUserName.empty()) return params.jobInfo.defaultUserName;
  // Without a token, or when impersonation fails, the identification is empty.
  if (!params.userToken || !ImpersonateLoggedOnUser(params.userToken)) return {};
  WCHAR buffer[UNLEN + 1];
  DWORD size = UNLEN + 1;
  const bool named = GetUserNameW(buffer, &size);
  // The thread goes back to its own identity whether or not the name was read.
  RevertToSelf();
  // size counts the terminator, so a successful call gives size-1 characters.
  return named && size > 0 ? std::u16string(buffer, size - 1) : std::u16string();
}

std::u16string IdText(const OverlayParams& params) {
  switch (params.headerFooter.idPrint) {
    case kIdCustom:
      return params.headerFooter.customName;
    case kIdUserName:
      return UserName(params);
    default:
      return {};
  }
}

void AppendPart(std::u16string* line, const std::u16string& part) {
  if (part.empty()) return;
  // Parts are joined by one space and empty parts are left out, so no double or trailing blanks
  // appear.
  if (!line->empty()) *line += u' ';
  *line += part;
}

HRESULT ComposeHeaderFooter(const OverlayParams& params, std::u16string* text) {
  const HeaderFooterSettings& settings = params.headerFooter;
  std::u16string configPath;
  // A failure finding the driver's files or loading a library ends composing before any date, time
  // or name is made.
  HRESULT hr = ReadConfigPath(params.printerHandle, &configPath);
  Library library;
  if (SUCCEEDED(hr))
    hr = LoadLanguageLibrary(configPath, params.propertyBag.Get(),
                             params.jobCache ? &params.jobCache->languageLibraries : nullptr,
                             &library);
  if (FAILED(hr)) return hr;
  const NameBases bases = ReadNameBases(params.propertyBag.Get());

  std::u16string date;
  if (settings.dateFormat != kDateTimeNone) {
    TemplateArguments arguments;
    hr = DateArguments(params, library.get(), bases, &arguments);
    if (FAILED(hr)) return hr;
    // A template that fails its check only leaves the date out.
    FormatTextTemplate(settings.dateTemplate, arguments, &date);
  }
  std::u16string time;
  if (settings.timeFormat != kDateTimeNone) {
    TemplateArguments arguments;
    // Time collection cannot fail, since its names fall back to AM and PM, so its result is not
    // checked.
    TimeArguments(params, library.get(), bases, &arguments);
    FormatTextTemplate(settings.timeTemplate, arguments, &time);
  }
  std::u16string line;
  AppendPart(&line, date);
  AppendPart(&line, time);
  AppendPart(&line, IdText(params));
  *text = std::move(line);
  return S_OK;
}

// Everything a line is made of; the job's property bag and language library do not change.
std::u16string LineKey(const OverlayParams& params) {
  const HeaderFooterSettings& line = params.headerFooter;
  const SYSTEMTIME& time = params.jobTime;
  // The printer handle and user token are part of the key, since the configuration path and the
  // user name come from them.
  std::u16string key =
      WideFormat(u"%d %d %d %p %p %u %u %u %u %u %u %u", line.dateFormat, line.timeFormat,
                 line.idPrint, params.printerHandle, params.userToken, time.wYear, time.wMonth,
                 time.wDayOfWeek, time.wDay, time.wHour, time.wMinute, time.wSecond);
  for (const std::u16string* text :
       {&line.dateTemplate, &line.dateCodes, &line.timeTemplate, &line.timeCodes, &line.customName,
        &params.jobInfo.defaultUserName}) {
    // A unit separator before each string keeps different splits of the same characters from
    // giving one key.
    key += u'\x1F';
    key += *text;
  }
  return key;
}

}  // namespace

HRESULT ComposeOverlayText(const OverlayParams& params, std::u16string* text) {
  if (!text) return E_POINTER;
  if (params.kind == kWatermarkOverlay) {
    *text = params.chosenItem.text;
    return S_OK;
  }
  return HResultBoundary([&] {
    TextMemo* memo = params.jobCache ? &params.jobCache->composedLines : nullptr;
    // Without a job cache, nothing is remembered and no key is built.
    const std::u16string key = memo ? LineKey(params) : std::u16string();
    if (const std::u16string* composed = memo ? memo->Find(key) : nullptr) {
      *text = *composed;
      return S_OK;
    }
    const HRESULT hr = ComposeHeaderFooter(params, text);
    // Only successful lines are remembered, so a failure is tried again by the next call with the
    // same key.
    if (SUCCEEDED(hr) && memo) memo->Remember(key, *text);
    return hr;
  });
}

}  // namespace kx
