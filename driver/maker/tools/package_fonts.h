// The font resource function of the test driver: what the rip filter's GetXPSFontData does, read
// from the package with XpsPages (colour profiles are read through it as they are). The converter
// hands back the IFixedPage it was given, a PackagePage, and may ask it for its name.
#pragma once

#include <string>

#include "filterpipeline.h"
#include "kx/com_object.h"
#include "kxmaker.h"
#include "xps_pages.h"

namespace kx::maker {

// A page of the package: it answers GetUri; what else a fixed page does is not needed here.
class PackagePage final : public ComObject<IFixedPage> {
 public:
  PackagePage(const XpsPages* package, std::string partName)
      : package(package), partName(std::move(partName)) {}

  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override;
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteResource(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }

  const XpsPages* const package;
  const std::string partName;  // the fixed page, against which FontUris are resolved
};

// The font part named by `uri` (relative to the page part, or absolute), restored when it is
// an obfuscated font (".odttf"). On failure nothing stays allocated and *buffer is null.
BOOL GetPackageFontData(KxAllocate allocate, KxRelease release, IFixedPage* page, const char* uri,
                        void* unused1, void* unused2, BYTE** buffer, DWORD* size);

}  // namespace kx::maker
