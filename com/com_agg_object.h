#pragma once
// A component class as the inner part of an aggregate. The outer object holds this object's own
// IUnknown, which has its own count; the interfaces of the class are answered by the contained
// object, whose reference traffic goes to the outer object.
#include <unknwn.h>

#include "com_contained_object.h"
#include "com_object_root.h"
#include "dll_module.h"

namespace kelvra {

template <class Base>
class CComAggObject final : public IUnknown, public CComObjectRootEx {
 public:
  explicit CComAggObject(IUnknown* outer) noexcept : contained_(outer) { current_module()->Lock(); }
  virtual ~CComAggObject() {
    mark_destroyed();
    current_module()->Unlock();
  }

  // IUnknown is this object itself (never the contained tables); everything else comes from
  // the class's interface map on the contained object.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
      AddRef();
      *out = static_cast<IUnknown*>(this);
      return S_OK;
    }
    return contained_.query_interface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() noexcept override { return internal_add_ref(); }
  STDMETHODIMP_(ULONG) Release() noexcept override {
    const ULONG count = internal_release();
    if (count == 0) delete this;
    return count;
  }

 private:
  CComContainedObject<Base> contained_;
};

}  // namespace kelvra
