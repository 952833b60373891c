#pragma once
// A fake COM object that counts its references, for tests that check counts return to where
// they started. It is never destroyed by Release; the test owns it.
#include <unknwn.h>

#include <atomic>

namespace kelvra::testing {

class counting_unknown final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return --references; }

  std::atomic<ULONG> references{0};
};

}  // namespace kelvra::testing
