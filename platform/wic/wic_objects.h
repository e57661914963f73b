// The imaging component's objects as the factory makes them, over the shared decoding layer
// (platform/imaging).
#pragma once

#include <memory>

#include "image_decoder.h"
#include "kx/com_ptr.h"
#include "wincodec.h"

namespace kx::wic {

// The HRESULT of a decoding layer result.
HRESULT WicResult(imaging::DecodeResult result);

// The GUID_WICPixelFormat value of a format.
const GUID& PixelFormatGuid(imaging::PixelFormat format);

// A ByteSource that reads an IStream, seeking before each read.
std::shared_ptr<imaging::ByteSource> MakeStreamByteSource(IStream* stream);

ComPtr<IWICBitmapDecoder> MakeBitmapDecoder(std::unique_ptr<imaging::ImageContainer> container);
ComPtr<IWICBitmapFrameDecode> MakeBitmapFrame(std::unique_ptr<imaging::FrameDecoder> frame);
ComPtr<IWICBitmap> MakeSourceBitmap(IWICBitmapSource* source);
ComPtr<IWICPalette> MakePalette();
ComPtr<IWICColorContext> MakeColorContext();

}  // namespace kx::wic
