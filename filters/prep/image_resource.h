// ImageResource: the picture of a bitmap watermark. It converts the picture file to PNG once
// (GDI+ writes it to a temporary file, which is read into a memory stream and deleted), gives
// the picture's size in page units from the PNG's pixels and resolution, and writes the PNG as
// an image part. One per overlay, on the part loop's thread.
#pragma once

#include <string>

#include "kx/com_ptr.h"
#include "objidl.h"
#include "overlay_params.h"
#include "overlay_resource.h"

namespace kx {

class ImageResource : public OverlayResource {
 public:
  explicit ImageResource(const OverlayParams& params)
      : params_(params), fileName_(params.chosenItem.fileName) {}

  HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) override;
  // The picture's file name.
  HRESULT GetResourceKey(std::u16string* key) override;
  // "/WM_<last component of the file name>_<tick count>.png".
  HRESULT GetPartUri(std::u16string* uri) override;
  const IID& PartInterface() const override { return IID_IPartImage; }

  // Makes the PNG stream on the first call; every call leaves it at its start.
  HRESULT ConvertToPng();
  // Width and height in page units (96 per inch): the pixels at the PNG's resolution, or the
  // pixel counts when it states none.
  HRESULT PictureSize(float* width, float* height);

 private:
  HRESULT SaveAsPng(const WCHAR* tempFile);
  HRESULT ReadIntoStream(const WCHAR* tempFile);

  OverlayParams params_;
  std::u16string fileName_;
  ComPtr<IStream> png_;
};

}  // namespace kx
