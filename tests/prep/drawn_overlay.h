// DrawnOverlay: an overlay for the flow's tests that draws one named element in front of the
// page (and a copy behind it when asked), and whose resource is a part of a given key.
#pragma once

#include <string>

#include "overlay.h"

namespace kx::test {

class KeyedResource final : public OverlayResource {
 public:
  explicit KeyedResource(std::u16string key) : key_(std::move(key)) {}

  HRESULT WritePart(IUnknown*, IPrintWriteStream* stream) override {
    ULONG written = 0;
    return stream->WriteBytes("part", 4, &written);
  }
  HRESULT GetResourceKey(std::u16string* key) override {
    *key = key_;
    return S_OK;
  }
  // A new name every time, as the real resources make.
  HRESULT GetPartUri(std::u16string* uri) override {
    *uri = u"/Resources/" + key_ + u"_" + std::u16string(1, char16_t(u'0' + made_++)) + u".odttf";
    return S_OK;
  }
  const IID& PartInterface() const override { return IID_IPartFont; }

 private:
  std::u16string key_;
  int made_ = 0;
};

class DrawnOverlay final : public Overlay {
 public:
  DrawnOverlay(const OverlayParams& params, std::u16string name, std::u16string key = u"Font")
      : Overlay(params, std::make_unique<KeyedResource>(std::move(key))), name_(std::move(name)) {}

  HRESULT Draw(const float pageSize[2], const float imageableArea[4]) override;

  HRESULT drawResult = S_OK;
  float drawnOn[6] = {};  // page size, then imageable area

 private:
  HRESULT MakeElement(const std::u16string& name, ComPtr<IXMLDOMElement>* element);

  std::u16string name_;
};

}  // namespace kx::test
