// IWICPalette: a list of colours (0xAARRGGBB) that frames copy their palette into.
#include <algorithm>
#include <vector>

#include "kx/com_object.h"
#include "kx/hresult_error.h"
#include "wic_objects.h"

namespace kx::wic {
namespace {

// Keeps custom palettes only: colours are set with InitializeCustom, then read back or tested by
// the other methods.
class Palette final : public ComObject<IWICPalette> {
 public:
  HRESULT STDMETHODCALLTYPE InitializePredefined(WICBitmapPaletteType, BOOL) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE InitializeCustom(WICColor* pColors, UINT cCount) override {
    // A null pointer is allowed with a zero count and leaves the palette empty.
    if (!pColors && cCount) return E_INVALIDARG;
    return HResultBoundary([&] {
      colors_.assign(pColors, pColors + cCount);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE InitializeFromBitmap(IWICBitmapSource*, UINT, BOOL) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE InitializeFromPalette(IWICPalette*) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetType(WICBitmapPaletteType* pePaletteType) override {
    if (!pePaletteType) return E_INVALIDARG;
    *pePaletteType = WICBitmapPaletteTypeCustom;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetColorCount(UINT* pcCount) override {
    if (!pcCount) return E_INVALIDARG;
    *pcCount = static_cast<UINT>(colors_.size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetColors(UINT cCount, WICColor* pColors,
                                      UINT* pcActualColors) override {
    if (!pcActualColors || (!pColors && cCount)) return E_INVALIDARG;
    // Copies at most cCount colours: asking for 16 from a 4-colour palette copies 4 and reports 4.
    const std::size_t count = std::min<std::size_t>(cCount, colors_.size());
    std::copy_n(colors_.begin(), count, pColors);
    *pcActualColors = static_cast<UINT>(count);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE IsBlackWhite(BOOL* pfIsBlackWhite) override {
    if (!pfIsBlackWhite) return E_INVALIDARG;
    *pfIsBlackWhite = colors_.size() == 2 && colors_[0] == 0xFF000000u && colors_[1] == 0xFFFFFFFFu;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE IsGrayscale(BOOL* pfIsGrayscale) override {
    if (!pfIsGrayscale) return E_INVALIDARG;
    *pfIsGrayscale = std::all_of(colors_.begin(), colors_.end(), [](WICColor c) {
      const unsigned red = c >> 16 & 0xFF;
      return red == (c >> 8 & 0xFF) && red == (c & 0xFF);
    });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE HasAlpha(BOOL* pfHasAlpha) override {
    if (!pfHasAlpha) return E_INVALIDARG;
    *pfHasAlpha =
        std::any_of(colors_.begin(), colors_.end(), [](WICColor c) { return c >> 24 != 0xFF; });
    return S_OK;
  }

 private:
  std::vector<WICColor> colors_;
};

}  // namespace

ComPtr<IWICPalette> MakePalette() {
  return ComPtr<IWICPalette>::Attach(MakeComObject<Palette>().Detach());
}

}  // namespace kx::wic
