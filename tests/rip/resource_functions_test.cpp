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

// A stream whose end is not known yet for the first few measurements, as a part still arriving.
class ArrivingStream final : public ComObject<IPrintReadStream> {
 public:
  ArrivingStream(std::string bytes, int unknownFor)
      : inner_(MakeComObject<test::MemoryReadStream>(std::move(bytes))), unknownFor_(unknownFor) {}

  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override {
    if (origin == STREAM_SEEK_END && unknownFor_-- > 0) {
      if (position) *position = 0;
      return S_OK;
    }
    return inner_->Seek(move, origin, position);
  }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read,
                                      BOOL* endOfFile) override {
    return inner_->ReadBytes(buffer, requested, read, endOfFile);
  }

 private:
  ComPtr<test::MemoryReadStream> inner_;
  int unknownFor_;
};

class ArrivingFontPart final : public test::FakePart<IPartFont> {
 public:
  ArrivingFontPart(std::string bytes, int unknownFor)
      : FakePart(u"/late.odttf"), bytes_(std::move(bytes)), unknownFor_(unknownFor) {}
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    *stream = MakeComObject<ArrivingStream>(bytes_, unknownFor_).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR*, EXpsFontOptions*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetFontContent(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions) override { return E_NOTIMPL; }

 private:
  std::string bytes_;
  int unknownFor_;
};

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
    page->AddPart(u"/late.odttf", MakeComObject<ArrivingFontPart>("arrived", 3));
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
