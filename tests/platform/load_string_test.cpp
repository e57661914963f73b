/*
 * Checks LoadStringW against the library named by KX_LANG_LIBRARY, whose strings follow LC_ALL at
 * each call; each test loads the library, and TearDown frees it and clears LC_ALL.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "windows.h"
#include "winuser.h"

namespace {

// The driver's language library, by the name the print job gives it.
class LanguageLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The empty u prefix makes the macro's narrow literal a char16_t one.
    module_ = LoadLibraryW(u"" KX_LANG_LIBRARY);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(module_);
    unsetenv("LC_ALL");
  }
  std::u16string Load(UINT id) {
    WCHAR buffer[200];
    int length = LoadStringW(module_, id, buffer, 200);
    return length ? std::u16string(buffer, length) : u"<none>";
  }
  HMODULE module_ = nullptr;
};

TEST_F(LanguageLibrary, NamesWeekdaysMonthsAndHalfDaysInTheProcessLanguage) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(Load(100), u"Sun");
  EXPECT_EQ(Load(113), u"Wednesday");
  EXPECT_EQ(Load(122), u"March");
  EXPECT_EQ(Load(141), u"PM");
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(Load(113), u"Mittwoch");
  EXPECT_EQ(Load(122), u"M\u00e4rz");
  EXPECT_EQ(Load(131), u"Dezember");
}

TEST_F(LanguageLibrary, CutsToTheBufferAndAnswersMissingIds) {
  setenv("LC_ALL", "C", 1);
  WCHAR small[4];
  EXPECT_EQ(LoadStringW(module_, 111, small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"Mon");
  const WCHAR* direct = nullptr;
  // A zero length stores a pointer to the resource text itself, which is not terminated, and
  // returns its full length.
  EXPECT_EQ(LoadStringW(module_, 111, reinterpret_cast<LPWSTR>(&direct), 0), 6);
  EXPECT_EQ(std::u16string(direct, 6), u"Monday");
  // Ids without a string return 0; the last error is checked only for the unknown id and the null
  // module.
  EXPECT_EQ(LoadStringW(module_, 99, small, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadStringW(module_, 132, small, 4), 0);
  EXPECT_EQ(LoadStringW(nullptr, 111, small, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
