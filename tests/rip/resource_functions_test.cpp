// The resource functions the converter calls: part bytes into the converter's own buffers.
#include "resource_functions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "rip_test_parts.h"

namespace kx {
namespace {

// The converter's allocator, counting what is still held.
int held = 0;
void* Allocate(DWORD size) {
  ++held;
  return std::malloc(size ? size : 1);
}
void Release(void* buffer) {
  --held;
  std::free(buffer);
}

class ResourceFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    held = 0;
    page->AddPart(u"/Resources/Font.odttf",
                  MakeComObject<test::MemoryFontPart>(u"/Resources/Font.odttf", "font bytes"));
    page->AddPart(u"/Resources/sRGB.icc",
                  MakeComObject<test::MemoryColorProfilePart>(u"/Resources/sRGB.icc", "profile"));
    page->AddPart(u"/Resources/caf\u00e9.odttf",
                  MakeComObject<test::MemoryFontPart>(u"/Resources/caf\u00e9.odttf", "accent"));
    page->AddPart(u"/late.odttf",
                  MakeComObject<test::MemoryFontPart>(u"/late.odttf", "arrived", 3));
  }

  // The bytes the function returned, or "(failed)" with the out values checked cleared.
  template <class Function>
  std::string Fetch(Function function, const char* uri) {
    BYTE* buffer = reinterpret_cast<BYTE*>(1);
    DWORD size = 99;
    if (!function(Allocate, Release, page.Get(), uri, nullptr, nullptr, &buffer, &size)) {
      EXPECT_EQ(buffer, nullptr);
      EXPECT_EQ(size, 0u);
      return "(failed)";
    }
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    Release(buffer);
    return bytes;
  }

  ComPtr<test::RipPage> page = MakeComObject<test::RipPage>(u"/1.fpage", "<FixedPage/>");
};

TEST_F(ResourceFunctionsTest, FontsAndProfilesAreReturnedAsStored) {
  EXPECT_EQ(Fetch(GetXPSFontData, "/Resources/Font.odttf"), "font bytes");
  EXPECT_EQ(Fetch(GetXPSICCData, "/Resources/sRGB.icc"), "profile");
  // The name comes in the ANSI code page.
  EXPECT_EQ(Fetch(GetXPSFontData, "/Resources/caf\xE9.odttf"), "accent");
  // A part still arriving is read once its size is known.
  EXPECT_EQ(Fetch(GetXPSFontData, "/late.odttf"), "arrived");
  EXPECT_EQ(held, 0);
}

TEST_F(ResourceFunctionsTest, AMissingPartOrOneOfAnotherKindFails) {
  EXPECT_EQ(Fetch(GetXPSFontData, "/Resources/none.odttf"), "(failed)");
  EXPECT_EQ(Fetch(GetXPSICCData, "/Resources/Font.odttf"), "(failed)");
  EXPECT_EQ(Fetch(GetXPSFontData, "/Resources/sRGB.icc"), "(failed)");
  EXPECT_EQ(Fetch(GetXPSFontData, ""), "(failed)");
  EXPECT_EQ(held, 0);
}

TEST_F(ResourceFunctionsTest, AMissingImageFails) {
  BYTE* buffer = reinterpret_cast<BYTE*>(1);
  EXPECT_EQ(GetXPSImageData(Allocate, Release, page.Get(), "/a.png", nullptr, nullptr, &buffer),
            FALSE);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(held, 0);
}

}  // namespace
}  // namespace kx
