// The driver package's settings file, as the pipeline puts it into every job's property bag.
#include "driver_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "kx/scoped_variant.h"
#include "package_builder.h"
#include "package_error.h"

namespace kx::pipeline {
namespace {

// The text mixes CRLF and LF line endings, a comment line and a blank line. The reads below show
// that the digit string 4 becomes VT_UI4, while "-3" and the empty value are both kept as VT_BSTR
// text.
TEST(DriverSettings, NumbersAndTextsLandInTheBag) {
  const std::string path = test::TemporaryPath("driver_settings");
  std::ofstream(path) << "# comment\r\n\nOutputPlanes=4\r\nEncDllName64=KXPWGENC.DLL\n"
                         "Empty=\nNegative=-3\n";
  auto bag = MakeComObject<PropertyBag>();
  AddDriverSettings(path, *bag.Get());

  ScopedVariant value;
  ASSERT_EQ(bag->GetProperty(u"OutputPlanes", value.Out()), S_OK);
  EXPECT_EQ(value.Get().vt, VT_UI4);
  EXPECT_EQ(value.Get().ulVal, 4u);
  ASSERT_EQ(bag->GetProperty(u"EncDllName64", value.Out()), S_OK);
  ASSERT_EQ(value.Get().vt, VT_BSTR);
  EXPECT_EQ(std::u16string(value.Get().bstrVal), u"KXPWGENC.DLL");
  ASSERT_EQ(bag->GetProperty(u"Negative", value.Out()), S_OK);
  EXPECT_EQ(value.Get().vt, VT_BSTR);
  ASSERT_EQ(bag->GetProperty(u"Empty", value.Out()), S_OK);
  EXPECT_EQ(value.Get().vt, VT_BSTR);
  // For a configuration at /opt/kx/driver/pipeline_config.xml, the settings file is expected in
  // the same directory under the name driver_settings.
  EXPECT_EQ(DriverSettingsPath("/opt/kx/driver/pipeline_config.xml"),
            "/opt/kx/driver/driver_settings");
}

TEST(DriverSettings, AMissingFileAddsNothingAndABadLineIsNamed) {
  auto bag = MakeComObject<PropertyBag>();
  // A settings file that does not exist raises no error and adds nothing, so the lookup below
  // reports ERROR_NOT_FOUND.
  AddDriverSettings(test::TemporaryPath("none"), *bag.Get());
  ScopedVariant value;
  EXPECT_EQ(bag->GetProperty(u"OutputPlanes", value.Out()), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

  const std::string path = test::TemporaryPath("driver_settings");
  std::ofstream(path) << "OutputPlanes=3\nno equals sign\n";
  try {
    AddDriverSettings(path, *bag.Get());
    ADD_FAILURE() << "no error";
  } catch (const xps::PackageError& error) {
    EXPECT_EQ(error.message, path + ": line 2 is not Name=value");
  }
}

}  // namespace
}  // namespace kx::pipeline
