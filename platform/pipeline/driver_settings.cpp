/*
 * Reads a file named driver_settings beside a configuration path and adds each Name=value line to
 * a PropertyBag. A value made only of decimal digits that fits a ULONG is stored as a number, and
 * any other value is stored as a string.
 */
#include "driver_settings.h"

#include <charconv>
#include <fstream>

#include "kx/utf16.h"
#include "package_error.h"

namespace kx::pipeline {
namespace {

constexpr std::size_t kMaxLine = 4096;

// from_chars alone would accept a numeric prefix, so the digit scan and the end check together
// reject "", "+5" and "5x". An out-of-range value sets ec.
bool IsNumber(const std::string& value, ULONG* number) {
  const char* end = value.data() + value.size();
  const auto result = std::from_chars(value.data(), end, *number);
  return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
         result.ec == std::errc() && result.ptr == end;
}

}  // namespace

// "/etc/app/config" gives "/etc/app/driver_settings", and a path with no slash gives
// "driver_settings".
std::string DriverSettingsPath(const std::string& configPath) {
  const std::size_t slash = configPath.rfind('/');
  return (slash == std::string::npos ? std::string() : configPath.substr(0, slash + 1)) +
         "driver_settings";
}

void AddDriverSettings(const std::string& path, PropertyBag& bag) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file adds nothing and raises no error.
  if (!file) return;
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    // Line numbers count blank and '#' lines too. An empty value after '=' is allowed and stored
    // as an empty string.
    if (line.size() > kMaxLine || equals == 0 || equals == std::string::npos)
      xps::ThrowPackageError(E_INVALIDARG,
                             path + ": line " + std::to_string(number) + " is not Name=value");
    const std::u16string name = Utf8ToUtf16(line.substr(0, equals));
    const std::string value = line.substr(equals + 1);
    ULONG integer = 0;
    if (IsNumber(value, &integer)) {
      bag.SetUInt(name, integer);
    } else {
      bag.SetString(name, Utf8ToUtf16(value));
    }
  }
}

}  // namespace kx::pipeline
