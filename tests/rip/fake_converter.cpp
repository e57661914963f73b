// A fake "KXXPSCNV.DLL": records the markup events it is fed.
#include <string>

#include "fake_maker.h"
#include "kx/utf16.h"

// C linkage keeps the names unmangled, and default visibility exports them from the shared
// library, so each entry point is found under its plain name.
#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using kx::test::TheFakeMaker;

// Every entry point below appends to the one shared record, so the log interleaves converter calls
// with the printer-control fake's calls in the order they happened.
void Log(std::string line) { TheFakeMaker().log.push_back(std::move(line)); }

}  // namespace

// "start <name>" is logged before onStart runs, so anything the hook does comes after it. The
// answer is 0 only for the element the test put in failElement and 1 for every other element.
KX_EXPORT INT XPSStartElem(const char* name, void*) {
  Log(std::string("start ") + name);
  if (TheFakeMaker().onStart) TheFakeMaker().onStart(name);
  return TheFakeMaker().failElement == name ? 0 : 1;
}

KX_EXPORT INT XPSReadAtt(const char* name, const void* value, void*) {
  // A UnicodeString value is read as UTF-16 and logged in UTF-8 as u"...". Every other value is
  // taken as a narrow NUL-terminated string.
  if (std::string(name) == "UnicodeString") {
    Log("att UnicodeString=u\"" + kx::Utf16ToUtf8(static_cast<const char16_t*>(value)) + "\"");
  } else {
    Log(std::string("att ") + name + "=" + static_cast<const char*>(value));
  }
  return 1;
}

KX_EXPORT INT XPSEndElem(const char* name, void*) {
  Log(std::string("end ") + name);
  return 1;
}

KX_EXPORT INT XPSEndCurElem(void*) {
  Log("endcur");
  return 1;
}

// The resource callbacks and the page are kept so a test can call them later, as the converter
// would. The two trailing pointers are ignored.
KX_EXPORT void XpsSetConvResAPI(void*, IFixedPage* page, GetXPSFontDataFn font, GetXPSICCDataFn icc,
                                GetXPSImageDataFn image, void*, void*) {
  Log("resources");
  auto& maker = TheFakeMaker();
  maker.fontData = font;
  maker.iccData = icc;
  maker.imageData = image;
  maker.page = page;
}

KX_EXPORT void XpsSetPageDevice(void*, BYTE pageSetUp, INT copies, INT mediaWidth, INT mediaHeight,
                                INT originX, INT originY, INT areaWidth, INT areaHeight,
                                INT resolutionX, INT resolutionY, INT rotation, INT reserved1,
                                INT reserved2, INT scale, INT areaHeight2, INT areaHeight3,
                                INT planesCode, INT outputPlanes, INT bitsPerPixel) {
  std::string line = "device";
  // The nineteen values are logged in parameter order. pageSetUp is widened to int so the BYTE
  // prints as a number.
  for (const int value :
       {static_cast<int>(pageSetUp), copies, mediaWidth, mediaHeight, originX, originY, areaWidth,
        areaHeight, resolutionX, resolutionY, rotation, reserved1, reserved2, scale, areaHeight2,
        areaHeight3, planesCode, outputPlanes, bitsPerPixel})
    line += (line.size() == 6 ? " " : ",") + std::to_string(value);
  Log(line);
}
