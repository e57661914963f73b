// The imaging factory of CoCreateInstance(CLSID_WICImagingFactory): decoders from streams,
// bitmaps over sources, palettes and colour contexts.
#include "class_registry.h"
#include "kx/com_object.h"
#include "kx/hresult_error.h"
#include "wic_objects.h"

namespace kx::wic {
namespace {

// Creates the WIC objects of this component; each method that returns E_NOTIMPL leaves its out
// parameter untouched.
class ImagingFactory final : public ComObject<IWICImagingFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateDecoderFromFilename(LPCWSTR, const GUID*, DWORD, WICDecodeOptions,
                                                      IWICBitmapDecoder**) override {
    return E_NOTIMPL;
  }

  // The container format hint and the decode options are ignored; the stream is handed to
  // OpenImage as it is.
  HRESULT STDMETHODCALLTYPE CreateDecoderFromStream(IStream* pIStream, const GUID*,
                                                    WICDecodeOptions,
                                                    IWICBitmapDecoder** ppIDecoder) override {
    if (!ppIDecoder) return E_INVALIDARG;
    *ppIDecoder = nullptr;
    // The out pointer is cleared before the stream check, so a null stream still leaves the
    // caller's pointer null.
    if (!pIStream) return E_INVALIDARG;
    return HResultBoundary([&] {
      std::unique_ptr<imaging::ImageContainer> container;
      // The stream is wrapped in a byte source for OpenImage, and its result is mapped by
      // WicResult, e.g. kUnknownFormat becomes WINCODEC_ERR_COMPONENTNOTFOUND and no decoder is
      // made.
      const HRESULT hr = WicResult(imaging::OpenImage(MakeStreamByteSource(pIStream), &container));
      if (FAILED(hr)) return hr;
      *ppIDecoder = MakeBitmapDecoder(std::move(container)).Detach();
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE CreateDecoderFromFileHandle(ULONG_PTR, const GUID*, WICDecodeOptions,
                                                        IWICBitmapDecoder**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateComponentInfo(REFCLSID, IWICComponentInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateDecoder(REFGUID, const GUID*, IWICBitmapDecoder**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateEncoder(REFGUID, const GUID*, IWICBitmapEncoder**) override {
    return E_NOTIMPL;
  }

  // Each call returns a new palette with no colours, for the caller to fill, e.g. through a
  // frame's CopyPalette.
  HRESULT STDMETHODCALLTYPE CreatePalette(IWICPalette** ppIPalette) override {
    if (!ppIPalette) return E_INVALIDARG;
    *ppIPalette = nullptr;
    return HResultBoundary([&] {
      *ppIPalette = MakePalette().Detach();
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE CreateFormatConverter(IWICFormatConverter**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateBitmapScaler(IWICBitmapScaler**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateBitmapClipper(IWICBitmapClipper**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateBitmapFlipRotator(IWICBitmapFlipRotator**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateStream(IWICStream**) override { return E_NOTIMPL; }

  // Returns an uninitialised context, which a frame's GetColorContexts fills with that frame's
  // profile.
  HRESULT STDMETHODCALLTYPE CreateColorContext(IWICColorContext** ppIWICColorContext) override {
    if (!ppIWICColorContext) return E_INVALIDARG;
    *ppIWICColorContext = nullptr;
    return HResultBoundary([&] {
      *ppIWICColorContext = MakeColorContext().Detach();
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE CreateColorTransformer(IWICColorTransform**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateBitmap(UINT, UINT, REFWICPixelFormatGUID,
                                         WICBitmapCreateCacheOption, IWICBitmap**) override {
    return E_NOTIMPL;
  }

  // Frames keep what they decode, so every cache option reads through to the source.
  HRESULT STDMETHODCALLTYPE CreateBitmapFromSource(IWICBitmapSource* pIBitmapSource,
                                                   WICBitmapCreateCacheOption,
                                                   IWICBitmap** ppIBitmap) override {
    // As in CreateDecoderFromStream, the out pointer is cleared before the source check, so a null
    // source also leaves it null.
    if (!ppIBitmap) return E_INVALIDARG;
    *ppIBitmap = nullptr;
    if (!pIBitmapSource) return E_INVALIDARG;
    return HResultBoundary([&] {
      *ppIBitmap = MakeSourceBitmap(pIBitmapSource).Detach();
      return S_OK;
    });
  }
};

// Makes a factory and returns whichever interface riid names; the outcome, an unsupported riid
// included, is whatever QueryInterface reports.
HRESULT CreateImagingFactory(REFIID riid, void** ppv) {
  return HResultBoundary(
      [&] { return MakeComObject<ImagingFactory>()->QueryInterface(riid, ppv); });
}

// Pairs CLSID_WICImagingFactory with CreateImagingFactory through this file's static registration
// object.
const PlatformClassRegistration registration(CLSID_WICImagingFactory, CreateImagingFactory);

}  // namespace
}  // namespace kx::wic
