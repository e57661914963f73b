// The entry of the codec module (codec_library.h).
#include "codec_library.h"

extern "C" __attribute__((visibility("default"))) const kx::imaging::CodecTable* KxImageCodecs() {
  using namespace kx::imaging;
  static const CodecTable table{OpenJpegFrame, OpenJxrFrame, OpenGifFrame, OpenTiff};
  return &table;
}
