// OverlayResource: the part an overlay needs in the package (an embedded font, a PNG image).
// It names the part, says which interface the part is made with, and writes its content.
// Owned by its overlay; used on the part loop's thread.
#pragma once

#include <string>

#include "filterpipeline.h"

namespace kx {

class OverlayResource {
 public:
  virtual ~OverlayResource() = default;

  // Writes the part's content into the stream of the new part; the caller closes the stream.
  virtual HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) = 0;
  // The key that makes one part serve every page that needs the same resource.
  virtual HRESULT GetResourceKey(std::u16string* key) = 0;
  // A new part name for the resource.
  virtual HRESULT GetPartUri(std::u16string* uri) = 0;
  // IID_IPartFont or IID_IPartImage.
  virtual const IID& PartInterface() const = 0;
};

}  // namespace kx
