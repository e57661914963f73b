// The decoders of each file format, as OpenImage calls them.
#pragma once

#include <memory>

#include "image_decoder.h"

namespace kx::imaging {

// Reads the header of a single-frame file and makes the decoder of its frame.
using FrameOpener = DecodeResult (*)(const std::shared_ptr<ByteSource>& source,
                                     std::unique_ptr<FrameDecoder>* frame);

DecodeResult OpenPngFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame);
DecodeResult OpenJpegFrame(const std::shared_ptr<ByteSource>& source,
                           std::unique_ptr<FrameDecoder>* frame);
DecodeResult OpenJxrFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame);
DecodeResult OpenGifFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame);
DecodeResult OpenBmpFrame(const std::shared_ptr<ByteSource>& source,
                          std::unique_ptr<FrameDecoder>* frame);
DecodeResult OpenTiff(std::shared_ptr<ByteSource> source,
                      std::unique_ptr<ImageContainer>* container);

// Reads the header of a new frame decoder (its Open) and hands it out when that succeeds.
template <class Frame>
DecodeResult OpenedFrame(std::unique_ptr<Frame> decoder, std::unique_ptr<FrameDecoder>* frame) {
  if (const DecodeResult result = decoder->Open(); result != DecodeResult::kOk) return result;
  *frame = std::move(decoder);
  return DecodeResult::kOk;
}

// A container of one frame whose first decoder is made at once, so that a bad header fails
// the open.
DecodeResult OpenSingleFrame(std::shared_ptr<ByteSource> source, FrameOpener open,
                             std::unique_ptr<ImageContainer>* container);

}  // namespace kx::imaging
