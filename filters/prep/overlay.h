// Overlay: a watermark or header/footer drawn on a page. Draw builds its markup as a small DOM
// fragment (in front of the content, and for some also a copy behind it); GetMarkup hands it out
// as XML text. AttachResource adds the part the overlay needs to the page, once per job through
// the cache. Lives for one hook call on the part loop's thread.
#pragma once

#include <memory>
#include <string>

#include "filterpipeline.h"
#include "kx/com_ptr.h"
#include "msxml6.h"
#include "overlay_params.h"
#include "overlay_resource.h"
#include "resource_part_cache.h"

namespace kx {

class Overlay {
 public:
  // Creates the DOM document; throws CXDException when it cannot.
  Overlay(const OverlayParams& params, std::unique_ptr<OverlayResource> resource);
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;
  virtual ~Overlay();

  // pageSize: width, height; imageableArea: x, y, width, height; page units.
  virtual HRESULT Draw(const float pageSize[2], const float imageableArea[4]) = 0;
  virtual HRESULT AttachResource(IXpsDocumentConsumer* writer, IFixedPage* page,
                                 ResourcePartCache& cache);
  // E_PENDING before Draw made the front fragment.
  virtual HRESULT GetMarkup(BSTR* text, BOOL behind);
  virtual BOOL DrawsBehind();
  virtual BOOL DrawsInFront() { return TRUE; }

  // The part name the markup refers to; empty until attached.
  const std::u16string& ResourceUri() const { return resourceUri_; }

 protected:
  ComPtr<IXMLDOMDocument2> document_;
  ComPtr<IXMLDOMElement> front_;
  ComPtr<IXMLDOMElement> behind_;
  OverlayParams params_;
  std::u16string resourceUri_;
  std::unique_ptr<OverlayResource> resource_;
};

}  // namespace kx
