/*
 * Provides the property bag's print class factory: only IPrintAsyncNotify is served, made by
 * CreateAsyncNotify for the named printer.
 */
#include "print_class_factory.h"

#include "kx/async_ui_host.h"
#include "kx/com_object.h"

namespace kx::pipeline {
namespace {

class PrintClassFactory final : public ComObject<IPrintClassObjectFactory> {
 public:
  HRESULT STDMETHODCALLTYPE GetPrintClassObject(const WCHAR* printerName, REFIID riid,
                                                void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The interface is checked before the name, so a wrong interface answers E_NOINTERFACE even
    // with a null name.
    if (!IsEqualIID(riid, IID_IPrintAsyncNotify)) return E_NOINTERFACE;
    if (!printerName) return E_INVALIDARG;
    return CreateAsyncNotify(printerName, reinterpret_cast<IPrintAsyncNotify**>(object));
  }
};

}  // namespace

ComPtr<IPrintClassObjectFactory> CreatePrintClassFactory() {
  return ComPtr<IPrintClassObjectFactory>::Attach(new PrintClassFactory());
}

}  // namespace kx::pipeline
