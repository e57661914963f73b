// IWICBitmapFrameDecode over a frame of the decoding layer, and the IWICBitmap the factory
// makes over any bitmap source.
#include <vector>

#include "decoded_frame.h"
#include "kx/com_object.h"
#include "kx/hresult_error.h"
#include "wic_objects.h"

namespace kx::wic {
namespace {

using imaging::BitsPerPixel;
using imaging::DecodedFrame;
using imaging::FrameInfo;

// Exposes one frame: size, format, resolution, palette and colour profile all come from the
// frame's info, and pixels are fetched by CopyRect on frame_ for the rectangle asked for.
class BitmapFrame final : public ComObject<IWICBitmapFrameDecode> {
 public:
  explicit BitmapFrame(std::unique_ptr<imaging::FrameDecoder> decoder)
      : frame_(std::move(decoder)) {}

  HRESULT STDMETHODCALLTYPE GetSize(UINT* puiWidth, UINT* puiHeight) override {
    if (!puiWidth || !puiHeight) return E_INVALIDARG;
    *puiWidth = Info().width;
    *puiHeight = Info().height;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* pPixelFormat) override {
    if (!pPixelFormat) return E_INVALIDARG;
    *pPixelFormat = PixelFormatGuid(Info().format);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetResolution(double* pDpiX, double* pDpiY) override {
    if (!pDpiX || !pDpiY) return E_INVALIDARG;
    *pDpiX = Info().dpiX;
    *pDpiY = Info().dpiY;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* pIPalette) override {
    if (!pIPalette) return E_INVALIDARG;
    // An empty palette list means the format has none, so the caller's palette object is left
    // untouched.
    if (Info().palette.empty()) return WINCODEC_ERR_PALETTEUNAVAILABLE;
    return HResultBoundary([&] {
      // Copied because InitializeCustom takes a non-const colour pointer while Info() hands out a
      // const reference.
      std::vector<WICColor> colors(Info().palette);
      return pIPalette->InitializeCustom(colors.data(), static_cast<UINT>(colors.size()));
    });
  }

  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* prc, UINT cbStride, UINT cbBufferSize,
                                       BYTE* pbBuffer) override {
    if (!pbBuffer) return E_INVALIDARG;
    const FrameInfo& info = Info();
    // A null rectangle means the whole frame, e.g. a 640 by 480 frame becomes {0, 0, 640, 480}.
    const WICRect rect =
        prc ? *prc : WICRect{0, 0, static_cast<INT>(info.width), static_cast<INT>(info.height)};
    // The sums are done in 64 bits so X plus Width cannot overflow INT; a rectangle that ends
    // exactly on the right or bottom edge still passes.
    if (rect.X < 0 || rect.Y < 0 || rect.Width < 0 || rect.Height < 0 ||
        std::uint64_t(rect.X) + std::uint64_t(rect.Width) > info.width ||
        std::uint64_t(rect.Y) + std::uint64_t(rect.Height) > info.height)
      return E_INVALIDARG;
    // An empty rectangle copies nothing and succeeds before the buffer checks, which compute
    // Height - 1.
    if (rect.Width == 0 || rect.Height == 0) return S_OK;
    // Bytes per row, rounded up to whole bytes: 3 pixels at 1 bit give (3 + 7) / 8 = 1, and 10
    // pixels at 24 bits give (240 + 7) / 8 = 30.
    const std::uint64_t rowBytes = (std::uint64_t(rect.Width) * BitsPerPixel(info.format) + 7) / 8;
    if (cbStride < rowBytes) return E_INVALIDARG;
    // The last row needs no padding, so the buffer must hold stride times Height - 1 plus one row:
    // stride 32, Height 4 and row 30 need 32 * 3 + 30 = 126 bytes.
    if (std::uint64_t{cbStride} * std::uint64_t(rect.Height - 1) + rowBytes > cbBufferSize)
      return WINCODEC_ERR_INSUFFICIENTBUFFER;
    return HResultBoundary([&] {
      return WicResult(
          frame_.CopyRect(static_cast<std::uint32_t>(rect.X), static_cast<std::uint32_t>(rect.Y),
                          static_cast<std::uint32_t>(rect.Width),
                          static_cast<std::uint32_t>(rect.Height), cbStride, pbBuffer));
    });
  }

  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT cCount, IWICColorContext** ppIColorContexts,
                                             UINT* pcActualCount) override {
    // A zero cCount asks only for the count, so the array may then be null.
    if (!pcActualCount || (cCount && !ppIColorContexts)) return E_INVALIDARG;
    const std::vector<std::uint8_t>& profile = Info().profile;
    // A frame has at most one colour context, its embedded profile; an empty profile means none.
    const UINT available = profile.empty() ? 0 : 1;
    if (cCount && available) {
      // The caller supplies the context object, which is filled from the profile bytes;
      // *pcActualCount is set only once that succeeds.
      if (!ppIColorContexts[0]) return E_INVALIDARG;
      if (const HRESULT hr = ppIColorContexts[0]->InitializeFromMemory(
              profile.data(), static_cast<UINT>(profile.size()));
          FAILED(hr))
        return hr;
    }
    *pcActualCount = available;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }

 private:
  // Every getter of this class reads this one FrameInfo held by frame_.
  const FrameInfo& Info() const { return frame_.Info(); }

  DecodedFrame frame_;
};

// A bitmap whose pixels are its source's.
class SourceBitmap final : public ComObject<IWICBitmap> {
 public:
  // The source is kept in source_ for the bitmap's lifetime, and every read method below forwards
  // to it unchanged, so results and errors are the source's own.
  explicit SourceBitmap(IWICBitmapSource* source) : source_(source) {}

  HRESULT STDMETHODCALLTYPE GetSize(UINT* puiWidth, UINT* puiHeight) override {
    return source_->GetSize(puiWidth, puiHeight);
  }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* pPixelFormat) override {
    return source_->GetPixelFormat(pPixelFormat);
  }
  HRESULT STDMETHODCALLTYPE GetResolution(double* pDpiX, double* pDpiY) override {
    return source_->GetResolution(pDpiX, pDpiY);
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* pIPalette) override {
    return source_->CopyPalette(pIPalette);
  }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* prc, UINT cbStride, UINT cbBufferSize,
                                       BYTE* pbBuffer) override {
    return source_->CopyPixels(prc, cbStride, cbBufferSize, pbBuffer);
  }
  // Lock, SetPalette and SetResolution are not implemented, so nothing can be written through this
  // bitmap.
  HRESULT STDMETHODCALLTYPE Lock(const WICRect*, DWORD, IWICBitmapLock**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPalette(IWICPalette*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetResolution(double, double) override { return E_NOTIMPL; }

 private:
  ComPtr<IWICBitmapSource> source_;
};

}  // namespace

ComPtr<IWICBitmapFrameDecode> MakeBitmapFrame(std::unique_ptr<imaging::FrameDecoder> frame) {
  return ComPtr<IWICBitmapFrameDecode>::Attach(
      MakeComObject<BitmapFrame>(std::move(frame)).Detach());
}

ComPtr<IWICBitmap> MakeSourceBitmap(IWICBitmapSource* source) {
  return ComPtr<IWICBitmap>::Attach(MakeComObject<SourceBitmap>(source).Detach());
}

}  // namespace kx::wic
