// The decoders built on the large image libraries (JPEG, JPEG XR, TIFF, GIF: libtiff alone brings
// webp, zstd, Lerc, jbig and deflate) live in their own module, libkxcodecs.so beside the platform
// library, loaded the first time such an image is opened: programs and jobs without those images
// never load them. PNG and BMP stay in the platform library (libpng is needed for encoding too).
#pragma once

#include <memory>

#include "decoder_formats.h"

namespace kx::imaging {

struct CodecTable {
  FrameOpener jpeg;
  FrameOpener jxr;
  FrameOpener gif;
  DecodeResult (*tiff)(std::shared_ptr<ByteSource> source,
                       std::unique_ptr<ImageContainer>* container);
};

// The module's table, loaded once; null when the module cannot be loaded.
const CodecTable* Codecs();

}  // namespace kx::imaging

// The module's one export.
extern "C" const kx::imaging::CodecTable* KxImageCodecs();
