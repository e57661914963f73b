// Windows Imaging Component: the imaging factory, decoders and their frames, bitmaps,
// palettes and colour contexts, with the pixel format GUIDs. Interfaces keep the platform's
// method order up to the last method the system calls; methods nobody calls answer E_NOTIMPL.
#pragma once

#include "kx/wic_pixel_formats.h"
#include "objidl.h"

using WICColor = UINT32;
using WICPixelFormatGUID = GUID;
using REFWICPixelFormatGUID = const GUID&;

// A rectangle in pixels: X and Y are its top-left corner and Width and Height its extent, so the
// last column it covers is X + Width - 1. CopyPixels and Lock take it by pointer.
struct WICRect {
  INT X;
  INT Y;
  INT Width;
  INT Height;
};

// The DWORD underlying type fixes each of these enums at 32 bits, which is the size of the
// arguments that the interface slots declare.
enum WICDecodeOptions : DWORD {
  WICDecodeMetadataCacheOnDemand = 0x0,
  WICDecodeMetadataCacheOnLoad = 0x1,
};

// Passed to CreateBitmap and CreateBitmapFromSource.
enum WICBitmapCreateCacheOption : DWORD {
  WICBitmapNoCache = 0x0,
  WICBitmapCacheOnDemand = 0x1,
  WICBitmapCacheOnLoad = 0x2,
};

// InitializePredefined and GetType use this type, and the custom type is the only value defined
// here.
enum WICBitmapPaletteType : DWORD { WICBitmapPaletteTypeCustom = 0x0 };

// The values GetType reports for a colour context. The profile type goes with
// InitializeFromFilename, InitializeFromMemory and GetProfileBytes, and the Exif type with
// InitializeFromExifColorSpace and GetExifColorSpace.
enum WICColorContextType : DWORD {
  WICColorContextUninitialized = 0x0,
  WICColorContextProfile = 0x1,
  WICColorContextExifColorSpace = 0x2,
};

// MakeHResult keeps the bits, so every code here has its top bit set and reads as negative. For
// example, 0x88982F04 becomes -2003292412, so FAILED is true for it and SUCCEEDED is false.
inline constexpr HRESULT WINCODEC_ERR_WRONGSTATE = MakeHResult(0x88982F04);
inline constexpr HRESULT WINCODEC_ERR_VALUEOUTOFRANGE = MakeHResult(0x88982F05);
inline constexpr HRESULT WINCODEC_ERR_UNKNOWNIMAGEFORMAT = MakeHResult(0x88982F07);
inline constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = MakeHResult(0x88982F0C);
inline constexpr HRESULT WINCODEC_ERR_PALETTEUNAVAILABLE = MakeHResult(0x88982F45);
inline constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = MakeHResult(0x88982F50);
inline constexpr HRESULT WINCODEC_ERR_IMAGESIZEOUTOFRANGE = MakeHResult(0x88982F51);
inline constexpr HRESULT WINCODEC_ERR_BADIMAGE = MakeHResult(0x88982F60);
inline constexpr HRESULT WINCODEC_ERR_FRAMEMISSING = MakeHResult(0x88982F62);
inline constexpr HRESULT WINCODEC_ERR_STREAMREAD = MakeHResult(0x88982F72);
inline constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT = MakeHResult(0x88982F80);
inline constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDOPERATION = MakeHResult(0x88982F81);
inline constexpr HRESULT WINCODEC_ERR_INSUFFICIENTBUFFER = MakeHResult(0x88982F8C);

// Undefined and DontCare are the same GUID, so a format compared against one of them also matches
// the other.
inline constexpr GUID GUID_WICPixelFormatUndefined =
    kx::MakeGuid("6FDDC324-4E03-4BFE-B185-3D77768DC900");
inline constexpr GUID GUID_WICPixelFormatDontCare = GUID_WICPixelFormatUndefined;
// Each entry that KX_PIXEL_FORMATS passes in becomes GUID_WICPixelFormat followed by its name,
// built from its GUID text; the bit count is not used here. The #undef keeps this helper name from
// reaching files that include the header.
#define KX_DEFINE_WIC_PIXEL_FORMAT(name, bits, text) \
  inline constexpr GUID GUID_WICPixelFormat##name = ::kx::MakeGuid(text);
KX_PIXEL_FORMATS(KX_DEFINE_WIC_PIXEL_FORMAT)
#undef KX_DEFINE_WIC_PIXEL_FORMAT

inline constexpr CLSID CLSID_WICImagingFactory =
    kx::MakeGuid("CACAF262-9370-4615-A13B-9F5539DA4C0A");

// Interfaces only named in slots nobody calls.
struct IWICBitmapLock;
// Only pointers to these incomplete types can appear, so none of their methods can be called
// through this header.
struct IWICMetadataQueryReader;
struct IWICBitmapDecoderInfo;
struct IWICComponentInfo;
struct IWICBitmapEncoder;
struct IWICFormatConverter;
struct IWICBitmapScaler;
struct IWICBitmapClipper;
struct IWICBitmapFlipRotator;
struct IWICStream;
struct IWICColorTransform;
// Declared ahead because IWICPalette::InitializeFromBitmap takes a pointer to it before its
// definition below.
struct IWICBitmapSource;

// A palette is a list of WICColor values, filled by one of the Initialize methods and copied out
// by GetColors. A bitmap source's CopyPalette writes into a palette the caller supplies, such as
// one from the factory's CreatePalette.
struct IWICPalette : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE InitializePredefined(WICBitmapPaletteType ePaletteType,
                                                         BOOL fAddTransparentColor) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitializeCustom(WICColor* pColors, UINT cCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitializeFromBitmap(IWICBitmapSource* pISurface, UINT cCount,
                                                         BOOL fAddTransparentColor) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitializeFromPalette(IWICPalette* pIPalette) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetType(WICBitmapPaletteType* pePaletteType) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColorCount(UINT* pcCount) = 0;
  // Copies up to cCount colours (0xAARRGGBB).
  virtual HRESULT STDMETHODCALLTYPE GetColors(UINT cCount, WICColor* pColors,
                                              UINT* pcActualColors) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsBlackWhite(BOOL* pfIsBlackWhite) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsGrayscale(BOOL* pfIsGrayscale) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasAlpha(BOOL* pfHasAlpha) = 0;

 protected:
  // The protected destructor keeps delete from being applied to an interface pointer, so an
  // object's lifetime ends through Release.
  ~IWICPalette() = default;
};
KX_DEFINE_IID(IWICPalette, IUnknown, "00000040-A8F2-4877-BA0A-FD2B6645FB94");

// The common base of IWICBitmap and IWICBitmapFrameDecode, so either can be passed wherever a
// source is asked for, as in CreateBitmapFromSource. For CopyPixels at 32 bits per pixel, a
// rectangle 10 wide and 4 high needs a stride of at least 40 bytes; with a stride of 48 the buffer
// needs 48 * 3 + 40 = 184 bytes.
struct IWICBitmapSource : IUnknown {
  // GetSize and GetPixelFormat give what a caller needs to size a row before calling CopyPixels.
  // For example, a width of 10 at 1 bit per pixel needs 2 bytes.
  virtual HRESULT STDMETHODCALLTYPE GetSize(UINT* puiWidth, UINT* puiHeight) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* pPixelFormat) = 0;
  // Dots per inch; 0 when the image states none.
  virtual HRESULT STDMETHODCALLTYPE GetResolution(double* pDpiX, double* pDpiY) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* pIPalette) = 0;
  // Copies the rectangle (the whole image when prc is null) in the native format, rows
  // cbStride bytes apart. The stride must hold a row of the rectangle and the buffer
  // cbStride * (height - 1) + one row.
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* prc, UINT cbStride, UINT cbBufferSize,
                                               BYTE* pbBuffer) = 0;

 protected:
  ~IWICBitmapSource() = default;
};
KX_DEFINE_IID(IWICBitmapSource, IUnknown, "00000120-A8F2-4877-BA0A-FD2B6645FB94");

// IWICBitmapLock is only declared here, so the result of Lock can be stored, but none of its
// methods can be called through this header.
struct IWICBitmap : IWICBitmapSource {
  virtual HRESULT STDMETHODCALLTYPE Lock(const WICRect* prcLock, DWORD flags,
                                         IWICBitmapLock** ppILock) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPalette(IWICPalette* pIPalette) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetResolution(double dpiX, double dpiY) = 0;

 protected:
  ~IWICBitmap() = default;
};
// In every KX_DEFINE_IID here, the second argument names the struct's own base interface.
KX_DEFINE_IID(IWICBitmap, IWICBitmapSource, "00000121-A8F2-4877-BA0A-FD2B6645FB94");

// The factory's CreateColorContext creates it empty, and either one of its Initialize methods or a
// frame's GetColorContexts fills it. Reading a profile takes two calls: first GetProfileBytes with
// a null buffer to learn the size, then again with a buffer of that size.
struct IWICColorContext : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE InitializeFromFilename(LPCWSTR wzFilename) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitializeFromMemory(const BYTE* pbBuffer,
                                                         UINT cbBufferSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitializeFromExifColorSpace(UINT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetType(WICColorContextType* pType) = 0;
  // With a null buffer only the size is reported; a buffer too small for the profile gives
  // WINCODEC_ERR_INSUFFICIENTBUFFER.
  virtual HRESULT STDMETHODCALLTYPE GetProfileBytes(UINT cbBuffer, BYTE* pbBuffer,
                                                    UINT* pcbActual) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExifColorSpace(UINT* pValue) = 0;

 protected:
  ~IWICColorContext() = default;
};
KX_DEFINE_IID(IWICColorContext, IUnknown, "3C613A02-34B2-44EA-9A7C-45AEA9C6FD6D");

// Returned by IWICBitmapDecoder::GetFrame. GetColorContexts fills contexts that the caller has
// made, so the order is: ask for the count with cCount 0, create that many with
// CreateColorContext, then call again passing them.
struct IWICBitmapFrameDecode : IWICBitmapSource {
  virtual HRESULT STDMETHODCALLTYPE
  GetMetadataQueryReader(IWICMetadataQueryReader** ppIMetadataQueryReader) = 0;
  // With cCount 0 only the count is reported; otherwise the frame's profile initialises the
  // first of the caller's contexts.
  virtual HRESULT STDMETHODCALLTYPE GetColorContexts(UINT cCount,
                                                     IWICColorContext** ppIColorContexts,
                                                     UINT* pcActualCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** ppIThumbnail) = 0;

 protected:
  ~IWICBitmapFrameDecode() = default;
};
KX_DEFINE_IID(IWICBitmapFrameDecode, IWICBitmapSource, "3B16811B-6A43-4EC9-A813-3D930C13B940");

// A decoder from CreateDecoderFromStream already holds its stream. GetFrameCount gives the count
// n, and GetFrame takes indexes 0 to n - 1.
struct IWICBitmapDecoder : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryCapability(IStream* pIStream, DWORD* pdwCapability) = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(IStream* pIStream,
                                               WICDecodeOptions cacheOptions) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* pguidContainerFormat) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo** ppIDecoderInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* pIPalette) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetMetadataQueryReader(IWICMetadataQueryReader** ppIMetadataQueryReader) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** ppIBitmapSource) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColorContexts(UINT cCount,
                                                     IWICColorContext** ppIColorContexts,
                                                     UINT* pcActualCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** ppIThumbnail) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* pCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrame(UINT index,
                                             IWICBitmapFrameDecode** ppIBitmapFrame) = 0;

 protected:
  ~IWICBitmapDecoder() = default;
};
KX_DEFINE_IID(IWICBitmapDecoder, IUnknown, "9EDDE9E7-8DEE-47EA-99DF-E6FAF2ED44BF");

// CLSID_WICImagingFactory names the class behind this interface. It is the starting point for
// everything here: decoders from a file, stream or handle, then frames, palettes, colour contexts,
// and bitmaps over any source.
struct IWICImagingFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateDecoderFromFilename(LPCWSTR wzFilename,
                                                              const GUID* pguidVendor,
                                                              DWORD dwDesiredAccess,
                                                              WICDecodeOptions metadataOptions,
                                                              IWICBitmapDecoder** ppIDecoder) = 0;
  // Recognises PNG, JPEG, TIFF and JPEG XR by their signatures; the decoder keeps the stream
  // and reads it as frames are decoded. An unknown signature gives
  // WINCODEC_ERR_COMPONENTNOTFOUND.
  virtual HRESULT STDMETHODCALLTYPE CreateDecoderFromStream(IStream* pIStream,
                                                            const GUID* pguidVendor,
                                                            WICDecodeOptions metadataOptions,
                                                            IWICBitmapDecoder** ppIDecoder) = 0;
  // The file handle arrives as ULONG_PTR, so a HANDLE must be cast to an integer to pass it.
  virtual HRESULT STDMETHODCALLTYPE CreateDecoderFromFileHandle(ULONG_PTR hFile,
                                                                const GUID* pguidVendor,
                                                                WICDecodeOptions metadataOptions,
                                                                IWICBitmapDecoder** ppIDecoder) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateComponentInfo(REFCLSID clsidComponent,
                                                        IWICComponentInfo** ppIInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDecoder(REFGUID guidContainerFormat,
                                                  const GUID* pguidVendor,
                                                  IWICBitmapDecoder** ppIDecoder) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateEncoder(REFGUID guidContainerFormat,
                                                  const GUID* pguidVendor,
                                                  IWICBitmapEncoder** ppIEncoder) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePalette(IWICPalette** ppIPalette) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateFormatConverter(IWICFormatConverter** ppIFormatConverter) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateBitmapScaler(IWICBitmapScaler** ppIBitmapScaler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateBitmapClipper(IWICBitmapClipper** ppIBitmapClipper) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateBitmapFlipRotator(IWICBitmapFlipRotator** ppIBitmapFlipRotator) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateStream(IWICStream** ppIWICStream) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateColorContext(IWICColorContext** ppIWICColorContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateColorTransformer(IWICColorTransform** ppIWICColorTransform) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateBitmap(UINT uiWidth, UINT uiHeight,
                                                 REFWICPixelFormatGUID pixelFormat,
                                                 WICBitmapCreateCacheOption option,
                                                 IWICBitmap** ppIBitmap) = 0;
  // A bitmap over the source: its pixels are read from the source when copied (a decoder's
  // frame keeps the rows it has decoded).
  virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromSource(IWICBitmapSource* pIBitmapSource,
                                                           WICBitmapCreateCacheOption option,
                                                           IWICBitmap** ppIBitmap) = 0;

 protected:
  ~IWICImagingFactory() = default;
};
KX_DEFINE_IID(IWICImagingFactory, IUnknown, "EC5EC8A9-C395-4314-9C77-54D7A935FF70");
