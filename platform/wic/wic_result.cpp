/*
 * Translates the decoding layer's results and pixel formats into WIC's HRESULTs and pixel format
 * GUIDs for the objects of this component.
 */
#include "wic_objects.h"

namespace kx::wic {

using imaging::DecodeResult;
using imaging::PixelFormat;

HRESULT WicResult(DecodeResult result) {
  switch (result) {
    case DecodeResult::kOk:
      return S_OK;
    case DecodeResult::kUnknownFormat:
      return WINCODEC_ERR_COMPONENTNOTFOUND;
    case DecodeResult::kBadImage:
      return WINCODEC_ERR_BADIMAGE;
    case DecodeResult::kUnsupported:
      return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    case DecodeResult::kTooLarge:
      return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    case DecodeResult::kStreamFailed:
      return WINCODEC_ERR_STREAMREAD;
    case DecodeResult::kOutOfMemory:
      return E_OUTOFMEMORY;
    case DecodeResult::kFrameMissing:
      return WINCODEC_ERR_FRAMEMISSING;
  }
  // Any value the switch does not list becomes E_FAIL.
  return E_FAIL;
}

const GUID& PixelFormatGuid(PixelFormat format) {
  switch (format) {
// Expands KX_PIXEL_FORMATS into one case per format, mapping k<name> to GUID_WICPixelFormat<name>;
// the bits and text arguments are unused here.
#define KX_WIC_FORMAT_GUID(name, bits, text) \
  case PixelFormat::k##name:                 \
    return GUID_WICPixelFormat##name;
    KX_PIXEL_FORMATS(KX_WIC_FORMAT_GUID)
#undef KX_WIC_FORMAT_GUID
  }
  return GUID_WICPixelFormatUndefined;
}

}  // namespace kx::wic
