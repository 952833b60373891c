#pragma once
// The common part of the substitute host's objects: a dual interface whose IUnknown counts its
// references atomically (the last Release deletes) and whose IDispatch operations are not
// implemented, as none of the component's calls needs them.
#include <oaidl.h>

#include <atomic>

namespace kelvra::host {

template <class Interface, const IID& interface_id>
class dispatch_object : public Interface {
 public:
  dispatch_object(const dispatch_object&) = delete;
  dispatch_object& operator=(const dispatch_object&) = delete;

  // IUnknown: IUnknown and IDispatch always; interface_id as query_own_interface answers.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    if (iid == interface_id) return query_own_interface(out);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
    if (count != nullptr) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID,
                                          DISPID*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) noexcept override {
    return E_NOTIMPL;
  }

  // The references held now, for tests that check every path gives back what it took.
  ULONG references() const noexcept { return references_.load(); }

 protected:
  dispatch_object() noexcept = default;
  virtual ~dispatch_object() = default;

  // Answers the query for interface_id; out is already null. By default: this object.
  virtual HRESULT query_own_interface(void** out) noexcept {
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace kelvra::host
