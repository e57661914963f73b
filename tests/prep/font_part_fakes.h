// Font and image parts that record what they are told, and a consumer that makes such parts
// (and can fail).
#pragma once

#include <string>
#include <vector>

#include "fake_parts.h"
#include "kx/utf16.h"
#include "page_streams.h"

namespace kx::test {

// Keeps what a writer sets on a font part: the content type as UTF-8 and the font options, so
// tests can check both after WritePart; reading properties back is not supported and answers
// E_NOTIMPL.
class RecordingFontPart final : public FakePart<IPartFont> {
 public:
  explicit RecordingFontPart(std::u16string uri = u"/f.odttf") : FakePart(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR*, EXpsFontOptions*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetFontContent(BSTR type) override {
    contentType = Utf16ToUtf8(type);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions value) override {
    options = value;
    return S_OK;
  }
  std::string contentType;
  // Stays Font_Normal until SetFontOptions is called, so a test can tell whether options were set
  // at all.
  EXpsFontOptions options = Font_Normal;
};

class RecordingImagePart final : public FakePart<IPartImage> {
 public:
  explicit RecordingImagePart(std::u16string uri) : FakePart(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE GetImageProperties(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetImageContent(BSTR type) override {
    contentType = Utf16ToUtf8(type);
    return S_OK;
  }
  std::string contentType;
};

// Every Send call and CloseSender succeed and do nothing; only GetNewEmptyPart does work.
class FontPartConsumer final : public ComObject<IXpsDocumentConsumer> {
 public:
  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CloseSender() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID riid, void** part,
                                            IPrintWriteStream** stream) override {
    *part = nullptr;
    *stream = nullptr;
    // Both out-parameters are cleared before any early return, so on failure or a refused
    // interface the caller gets nulls and has nothing to release.
    if (FAILED(failure)) return failure;
    const bool image = IsEqualIID(riid, IID_IPartImage);
    // Only image and font parts are made; any other riid answers E_NOINTERFACE and is not recorded
    // in created.
    if (!image && !IsEqualIID(riid, IID_IPartFont)) return E_NOINTERFACE;
    // URIs are recorded in call order, and only for parts actually made, so created.at(0) is the
    // first part handed out.
    created.push_back(uri);
    auto output = MakeComObject<RecordingWriteStream>();
    // The consumer keeps its own reference to each stream, so tests can read the written bytes
    // after the caller has released its pointer.
    outputs.push_back(output);
    *stream = output.Detach();
    // The part's type follows riid, and it carries the same URI that was requested.
    if (image)
      *part = static_cast<IPartImage*>(MakeComObject<RecordingImagePart>(uri).Detach());
    else
      *part = static_cast<IPartFont*>(MakeComObject<RecordingFontPart>(uri).Detach());
    return S_OK;
  }
  std::vector<std::u16string> created;
  std::vector<ComPtr<RecordingWriteStream>> outputs;
  HRESULT failure = S_OK;  // what GetNewEmptyPart answers instead of making a part
};

}  // namespace kx::test
