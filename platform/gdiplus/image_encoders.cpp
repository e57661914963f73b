// The image encoders GDI+ offers: PNG only. The records and their text are laid out in the
// caller's buffer, the text after the records, as GDI+ does.
#include <cstring>

#include "gdiplus.h"

namespace {

using Gdiplus::ImageCodecInfo;

constexpr char16_t kCodecName[] = u"Built-in PNG Codec";
constexpr char16_t kDescription[] = u"PNG";
constexpr char16_t kExtension[] = u"*.PNG";
constexpr char16_t kMimeType[] = u"image/png";
constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr BYTE kSignatureMask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr UINT kEncoderBytes = sizeof(ImageCodecInfo) + sizeof kCodecName + sizeof kDescription +
                               sizeof kExtension + sizeof kMimeType + sizeof kSignature +
                               sizeof kSignatureMask;

// Copies data to *cursor and advances it; gives where it was put.
template <class T, std::size_t N>
const T* Place(const T (&data)[N], BYTE** cursor) {
  const T* placed = reinterpret_cast<const T*>(*cursor);
  std::memcpy(*cursor, data, sizeof data);
  *cursor += sizeof data;
  return placed;
}

}  // namespace

namespace Gdiplus {

extern "C" {

GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
  if (!numEncoders || !size) return InvalidParameter;
  *numEncoders = 1;
  *size = kEncoderBytes;
  return Ok;
}

GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  if (!encoders) return InvalidParameter;
  if (numEncoders != 1 || size != kEncoderBytes) return GenericError;
  BYTE* cursor = reinterpret_cast<BYTE*>(encoders + 1);
  ImageCodecInfo& png = encoders[0];
  png.Clsid = CLSID_PngEncoder;
  png.FormatID = ImageFormatPNG;
  png.CodecName = Place(kCodecName, &cursor);
  png.DllName = nullptr;
  png.FormatDescription = Place(kDescription, &cursor);
  png.FilenameExtension = Place(kExtension, &cursor);
  png.MimeType = Place(kMimeType, &cursor);
  png.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap |
              ImageCodecFlagsBuiltin;
  png.Version = 1;
  png.SigCount = 1;
  png.SigSize = sizeof kSignature;
  png.SigPattern = Place(kSignature, &cursor);
  png.SigMask = Place(kSignatureMask, &cursor);
  return Ok;
}

}  // extern "C"

}  // namespace Gdiplus
