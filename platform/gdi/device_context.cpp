// The display device context: a fixed 96 pixels per inch, one selected font.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "gdi_objects.h"
#include "winbase.h"

namespace kx::gdi {

// A null handle and a context with no font selected both set ERROR_INVALID_HANDLE.
Font* SelectedFont(HDC hdc) {
  DeviceContext* dc = ToDc(hdc);
  if (!dc || !dc->font) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc->font;
}

}  // namespace kx::gdi

using namespace kx::gdi;

extern "C" {

HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR, LPCWSTR, const void*) {
  // Only the "DISPLAY" driver is accepted; the other arguments are ignored.
  if (!pwszDriver || std::u16string_view(pwszDriver) != u"DISPLAY") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* dc = new (std::nothrow) DeviceContext;
  if (!dc) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  // On allocation failure the handle is null and ERROR_NOT_ENOUGH_MEMORY is set.
  return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
  if (!hdc) return FALSE;
  // The selected font is not owned by the context and is not deleted with it.
  delete ToDc(hdc);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (!hdc) return 0;
  // Only LOGPIXELSX and LOGPIXELSY are answered, both 96; every other index gives 0.
  return index == LOGPIXELSX || index == LOGPIXELSY ? kDisplayPixelsPerInch : 0;
}

// The display starts with no font of ours selected: the first selection answers a null
// previous object, which selecting back restores.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DeviceContext* dc = ToDc(hdc);
  if (!dc) return nullptr;
  Font* previous = dc->font;
  if (!h) {
    dc->font = nullptr;
    return reinterpret_cast<HGDIOBJ>(static_cast<GdiObject*>(previous));
  }
  Font* font = ToFont(h);
  // A handle that is not a font is refused and the current selection stays.
  if (!font) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dc->font = font;
  return reinterpret_cast<HGDIOBJ>(static_cast<GdiObject*>(previous));
}

BOOL DeleteObject(HGDIOBJ ho) {
  auto* object = reinterpret_cast<GdiObject*>(ho);
  if (!object) return FALSE;
  // Any GdiObject is deleted through its virtual destructor, which for a font closes its FreeType
  // face.
  delete object;
  return TRUE;
}

// Works in 64 bits and rounds half away from zero: MulDiv(5, 1, 2) gives (5 + 1) / 2 = 3, and
// MulDiv(-5, 1, 2) gives -3. A zero denominator or a result outside int gives -1.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  long long product = static_cast<long long>(nNumber) * nNumerator;
  long long divisor = std::llabs(nDenominator);
  long long quotient = (std::llabs(product) + divisor / 2) / divisor;
  if ((product < 0) != (nDenominator < 0)) quotient = -quotient;
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int>(quotient);
}
}
