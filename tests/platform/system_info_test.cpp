/*
 * Checks the reported OS version and the system default language ID, which is derived from the
 * locale environment variables. LocaleEnvironment clears and later restores those variables, so
 * each language test starts from a known state and leaves none of its settings behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "sysinfoapi.h"
#include "winbase.h"
#include "winnls.h"

namespace {

TEST(GetVersionExWTest, ReportsVersionTenAndChecksTheSizeField) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);

  // A size field two bytes short of the structure must be refused with ERROR_INVALID_PARAMETER
  // rather than filled.
  info.dwOSVersionInfoSize = sizeof info - 2;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetVersionExW(nullptr));
}

// Sets the locale variables for one test and puts the old ones back.
class LocaleEnvironment {
 public:
  // Saves each variable that is set, then unsets all three, so a test sees only what it sets
  // itself.
  LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (const char* value = std::getenv(kNames[i])) saved_[i] = value;
      ::unsetenv(kNames[i]);
    }
  }
  // Saved values are put back and variables that were absent are unset again, so nothing a test
  // set leaks into later tests.
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[3];
};

TEST(GetSystemDefaultLangIDTest, FollowsTheProcessLocale) {
  const LocaleEnvironment restore;
  const struct {
    const char* lang;
    LANGID expected;
  } cases[] = {
      {"en_US.UTF-8", 0x0409},
      {"de_DE.UTF-8", 0x0407},
      {"de_AT@euro", 0x0C07},
      {"en_GB", 0x0809},
      {"fr", 0x040C},
      {"pt_BR.UTF-8", 0x0416},
      {"de_BE.UTF-8", 0x0407},
      {"C", 0x0409},
      {"POSIX", 0x0409},
      {"xx_YY", 0x0409},
      {"", 0x0409},
  };
  // Only LANG is set, since the constructor cleared LC_ALL and LC_MESSAGES. de_BE yields the de_DE
  // ID, and C, POSIX, an unknown name and the empty string all fall back to the en_US ID.
  for (const auto& c : cases) {
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(GetSystemDefaultLangID(), c.expected) << c.lang;
  }
}

TEST(GetSystemDefaultLangIDTest, LcAllThenLcMessagesOutrankLang) {
  const LocaleEnvironment restore;
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  ::setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  // LC_MESSAGES wins over LANG here; LC_ALL then wins over both.
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
  ::setenv("LC_ALL", "en_GB.UTF-8", 1);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0809);
}

}  // namespace
