// GDI+ flat API: start-up and shut-down.
#pragma once

#include "windef.h"

namespace Gdiplus {

enum Status : INT {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

using DebugEventProc = void(WINAPI*)(INT level, CHAR* message);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = 0;
  BOOL SuppressExternalCodecs = 0;
};

struct GdiplusStartupOutput {
  void* NotificationHook;
  void* NotificationUnhook;
};

extern "C" {
// Start-up is counted; every successful call needs one GdiplusShutdown with its token.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
}

}  // namespace Gdiplus

// GDI+ flat API: 3x2 affine matrices. A point (x, y) maps to
// (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy). Prepend applies the new operation before the
// matrix's own, Append after it. Elements are single precision, as in GDI+.
namespace Gdiplus {

using REAL = float;
using GpStatus = Status;

enum MatrixOrder : INT { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

struct PointF {
  REAL X;
  REAL Y;
};
using GpPointF = PointF;

struct GpMatrix;

extern "C" {
// A new identity matrix.
GpStatus GdipCreateMatrix(GpMatrix** matrix);
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy,
                           GpMatrix** matrix);
GpStatus GdipCloneMatrix(GpMatrix* matrix, GpMatrix** cloneMatrix);
GpStatus GdipDeleteMatrix(GpMatrix* matrix);
GpStatus GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx,
                               REAL dy);
// Six elements: m11, m12, m21, m22, dx, dy.
GpStatus GdipGetMatrixElements(const GpMatrix* matrix, REAL* matrixOut);
GpStatus GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* matrix2, MatrixOrder order);
GpStatus GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, MatrixOrder order);
GpStatus GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, MatrixOrder order);
// angle in degrees, clockwise in page coordinates (y down).
GpStatus GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order);
GpStatus GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, MatrixOrder order);
// InvalidParameter for a singular matrix, which is left unchanged.
GpStatus GdipInvertMatrix(GpMatrix* matrix);
GpStatus GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* pts, INT count);
// Like GdipTransformMatrixPoints without the offset.
GpStatus GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* pts, INT count);
GpStatus GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result);
GpStatus GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result);
}

}  // namespace Gdiplus

// GDI+ flat API: images. Files are read whole into memory (at most 256 MiB) and decoded by the
// platform's shared decoding layer: PNG, JPEG, TIFF (first frame), GIF (first image), BMP and
// JPEG XR, at most 2^26 pixels. Pixels are decoded when the image is saved. The only encoder is
// PNG, written 8 bits per channel (RGB, or RGBA when the picture has transparency) with the
// picture's resolution.
#include "guiddef.h"
#include "objidl.h"

namespace Gdiplus {

// Opaque to callers; a bitmap is an image.
struct GpImage {
  virtual ~GpImage() = default;
};
struct GpBitmap : GpImage {};

// The built-in PNG encoder and the PNG file format.
inline constexpr CLSID CLSID_PngEncoder = kx::MakeGuid("557CF406-1A04-11D3-9A73-0000F81EF32E");
inline constexpr GUID ImageFormatPNG = kx::MakeGuid("B96B3CAF-0728-11D3-9D7B-0000F81EF32E");

enum ImageCodecFlags : DWORD {
  ImageCodecFlagsEncoder = 0x00000001,
  ImageCodecFlagsDecoder = 0x00000002,
  ImageCodecFlagsSupportBitmap = 0x00000004,
  ImageCodecFlagsBuiltin = 0x00010000,
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues;
  ULONG Type;
  VOID* Value;
};
struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};

extern "C" {
// FileNotFound, AccessDenied or Win32Error (GetLastError) when the file cannot be read;
// UnknownImageFormat for a format or pixel layout that cannot be read, ValueOverflow beyond
// the limits, GenericError for a damaged header.
GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
// Reads the stream from its current position to its end.
GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
// Dots per inch; 96 when the file states none.
GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution);
GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution);
// One encoder: PNG. size is the bytes GdipGetImageEncoders needs (the records and their text).
GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
// GenericError unless numEncoders and size are what GdipGetImageEncodersSize gave.
GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
// Decodes the picture and writes it with the encoder (PNG only; another gives
// UnknownImageFormat). Parameters are ignored. A picture that fails to decode leaves no file
// behind.
GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams);
}

}  // namespace Gdiplus
