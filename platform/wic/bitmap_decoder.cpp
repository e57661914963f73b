// IWICBitmapDecoder over a container of the decoding layer: its frames, each decoded when
// its pixels are first copied.
#include "kx/com_object.h"
#include "kx/hresult_error.h"
#include "wic_objects.h"

namespace kx::wic {
namespace {

// Serves a container that is already open, so every call reads from container_ and no stream setup
// happens here; the container lives exactly as long as this decoder.
class BitmapDecoder final : public ComObject<IWICBitmapDecoder> {
 public:
  explicit BitmapDecoder(std::unique_ptr<imaging::ImageContainer> container)
      : container_(std::move(container)) {}

  HRESULT STDMETHODCALLTYPE QueryCapability(IStream*, DWORD*) override { return E_NOTIMPL; }
  // Construction is the only way to supply the image, so a later Initialize call is always
  // reported as being in the wrong state.
  HRESULT STDMETHODCALLTYPE Initialize(IStream*, WICDecodeOptions) override {
    return WINCODEC_ERR_WRONGSTATE;
  }
  HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* pCount) override {
    if (!pCount) return E_INVALIDARG;
    *pCount = container_->FrameCount();
    return S_OK;
  }

  // The out pointer is cleared before any work, so every failure leaves the caller with null; on
  // success the caller holds the reference taken from MakeBitmapFrame.
  HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** ppIBitmapFrame) override {
    if (!ppIBitmapFrame) return E_INVALIDARG;
    *ppIBitmapFrame = nullptr;
    return HResultBoundary([&] {
      std::unique_ptr<imaging::FrameDecoder> frame;
      // Whether index is in range is left to OpenFrame; its result passes through WicResult, so a
      // failure returns the mapped WIC code and no frame object is made.
      if (const HRESULT hr = WicResult(container_->OpenFrame(index, &frame)); FAILED(hr)) return hr;
      *ppIBitmapFrame = MakeBitmapFrame(std::move(frame)).Detach();
      return S_OK;
    });
  }

 private:
  std::unique_ptr<imaging::ImageContainer> container_;
};

}  // namespace

// Hands the new decoder out as IWICBitmapDecoder by moving the reference out of MakeComObject's
// pointer instead of adding another.
ComPtr<IWICBitmapDecoder> MakeBitmapDecoder(std::unique_ptr<imaging::ImageContainer> container) {
  return ComPtr<IWICBitmapDecoder>::Attach(
      MakeComObject<BitmapDecoder>(std::move(container)).Detach());
}

}  // namespace kx::wic
