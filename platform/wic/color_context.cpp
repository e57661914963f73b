// IWICColorContext: an ICC profile's bytes, as frames hand out their embedded profile.
#include <algorithm>
#include <vector>

#include "kx/com_object.h"
#include "kx/hresult_error.h"
#include "wic_objects.h"

namespace kx::wic {
namespace {

// Holds a copy of one profile's bytes; type_ records whether a profile has been stored, and memory
// is the only way to initialise it.
class ColorContext final : public ComObject<IWICColorContext> {
 public:
  HRESULT STDMETHODCALLTYPE InitializeFromFilename(LPCWSTR) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE InitializeFromMemory(const BYTE* pbBuffer, UINT cbBufferSize) override {
    // Empty input is refused, so a stored profile is never empty.
    if (!pbBuffer || !cbBufferSize) return E_INVALIDARG;
    return HResultBoundary([&] {
      // A second call replaces the earlier bytes; type_ changes only after the copy succeeds.
      profile_.assign(pbBuffer, pbBuffer + cbBufferSize);
      type_ = WICColorContextProfile;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE InitializeFromExifColorSpace(UINT) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetType(WICColorContextType* pType) override {
    if (!pType) return E_INVALIDARG;
    *pType = type_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetProfileBytes(UINT cbBuffer, BYTE* pbBuffer,
                                            UINT* pcbActual) override {
    if (!pcbActual) return E_INVALIDARG;
    // Until InitializeFromMemory has succeeded there are no bytes to report.
    if (type_ != WICColorContextProfile) return WINCODEC_ERR_NOTINITIALIZED;
    *pcbActual = static_cast<UINT>(profile_.size());
    // The size is reported first, so a caller can pass a null buffer to learn how much to allocate
    // and then call again; a buffer that is too small also gets the size back.
    if (!pbBuffer) return S_OK;
    if (cbBuffer < profile_.size()) return WINCODEC_ERR_INSUFFICIENTBUFFER;
    std::copy(profile_.begin(), profile_.end(), pbBuffer);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetExifColorSpace(UINT*) override { return E_NOTIMPL; }

 private:
  std::vector<BYTE> profile_;
  WICColorContextType type_ = WICColorContextUninitialized;
};

}  // namespace

ComPtr<IWICColorContext> MakeColorContext() {
  return ComPtr<IWICColorContext>::Attach(MakeComObject<ColorContext>().Detach());
}

}  // namespace kx::wic
