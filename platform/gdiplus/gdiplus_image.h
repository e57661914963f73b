// Picture: what every GpImage and GpBitmap of the GDI+ face is, kept as its encoded bytes and
// the header of its first frame; its pixels are decoded only when it is saved.
#pragma once

#include <memory>

#include "gdiplus.h"
#include "image_decoder.h"

namespace kx::gdiplus {

struct Picture final : Gdiplus::GpBitmap {
  std::unique_ptr<imaging::ImageContainer> container;
  std::unique_ptr<imaging::FrameDecoder> frame;  // null once its rows have been read
  imaging::FrameInfo info;
};

inline Picture& PictureOf(Gdiplus::GpImage* image) { return *static_cast<Picture*>(image); }

// At most this many pixels: a picture is decoded whole for GDI+'s callers.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;
// The encoded bytes read from a file or stream.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{256} << 20;

Gdiplus::Status StatusOf(imaging::DecodeResult result);

}  // namespace kx::gdiplus
