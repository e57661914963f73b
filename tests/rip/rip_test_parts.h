// Parts for the rip filter's tests: a page whose markup is memory and whose resources are found
// by name, and resource parts of any kind over memory.
#pragma once

#include <map>
#include <string>

#include "fake_parts.h"
#include "memory_streams.h"

namespace kx::test {

// A part still arriving from the filter before: nothing can be read and its end is unknown
// until it has been measured arriveAfter times.
class ArrivingStream final : public ComObject<IPrintReadStream> {
 public:
  ArrivingStream(std::string bytes, int arriveAfter)
      : inner_(MakeComObject<MemoryReadStream>(std::move(bytes))), arriveAfter_(arriveAfter) {}

  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override {
    if (origin == STREAM_SEEK_END && arriveAfter_-- > 0) {
      if (position) *position = 0;
      return S_OK;
    }
    return inner_->Seek(move, origin, position);
  }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read,
                                      BOOL* endOfFile) override {
    if (arriveAfter_ <= 0) return inner_->ReadBytes(buffer, requested, read, endOfFile);
    if (read) *read = 0;
    if (endOfFile) *endOfFile = FALSE;
    return S_OK;
  }

 private:
  ComPtr<MemoryReadStream> inner_;
  int arriveAfter_;
};

// A part of the given kind whose stream reads bytes, arriving after arriveAfter measurements
// when that is not 0. Font and image parts answer their own methods with E_NOTIMPL.
template <class Interface>
class MemoryPart : public FakePart<Interface> {
 public:
  MemoryPart(std::u16string uri, std::string bytes, int arriveAfter = 0)
      : FakePart<Interface>(std::move(uri)), bytes_(std::move(bytes)), arriveAfter_(arriveAfter) {}

  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    if (arriveAfter_ > 0)
      *stream = MakeComObject<ArrivingStream>(bytes_, arriveAfter_).Detach();
    else
      *stream = MakeComObject<MemoryReadStream>(bytes_).Detach();
    return S_OK;
  }

 private:
  std::string bytes_;
  int arriveAfter_;
};

class MemoryFontPart final : public MemoryPart<IPartFont> {
 public:
  using MemoryPart::MemoryPart;
  HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR*, EXpsFontOptions*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetFontContent(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions) override { return E_NOTIMPL; }
};

class MemoryImagePart final : public MemoryPart<IPartImage> {
 public:
  using MemoryPart::MemoryPart;
  HRESULT STDMETHODCALLTYPE GetImageProperties(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetImageContent(BSTR) override { return E_NOTIMPL; }
};

using MemoryColorProfilePart = MemoryPart<IPartColorProfile>;
using MemoryDictionaryPart = MemoryPart<IPartResourceDictionary>;

class RipPage final : public FakeTicketedPart<IFixedPage> {
 public:
  RipPage(std::u16string uri, std::string markup)
      : FakeTicketedPart(std::move(uri)), markup_(std::move(markup)) {}

  template <class Part>
  void AddPart(const std::u16string& uri, const ComPtr<Part>& part) {
    parts_[uri] = ComPtr<IUnknown>(part.Get());
  }

  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = MakeComObject<MemoryReadStream>(markup_).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR* uri, IUnknown** part) override {
    if (!uri || !part) return E_POINTER;
    *part = nullptr;
    const auto found = parts_.find(uri);
    if (found == parts_.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return found->second.CopyTo(part);
  }
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteResource(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }

 private:
  std::string markup_;
  std::map<std::u16string, ComPtr<IUnknown>> parts_;
};

}  // namespace kx::test
