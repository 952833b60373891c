#pragma once
// IDispatch for a dual interface, driven by the interface's registered type library through
// one process-wide CComTypeInfoHolder.
#include <oaidl.h>

#include "com_type_info_holder.h"
#include "hresult.h"

namespace kelvra {

template <class Interface, const IID* Iid, const GUID* Libid, WORD Major, WORD Minor,
          LCID LibraryLocale>
class IDispatchImpl : public Interface {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
    RETURN_HR_IF(E_POINTER, count == nullptr);
    *count = 1;
    return S_OK;
  }

  // The interface has one type information, whichever index is asked for.
  STDMETHODIMP GetTypeInfo(UINT /*index*/, LCID lcid, ITypeInfo** out) noexcept override {
    return type_info_.GetTypeInfo(lcid, out);
  }

  STDMETHODIMP GetIDsOfNames(REFIID /*iid*/, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) noexcept override {
    return type_info_.GetIDsOfNames(names, count, lcid, ids);
  }

  // Calls the member through this object's Interface table, its arguments converted to the
  // types the type library declares.
  STDMETHODIMP Invoke(DISPID id, REFIID /*iid*/, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception,
                      UINT* argument_error) noexcept override {
    return type_info_.Invoke(static_cast<Interface*>(this), id, lcid, flags, params, result,
                             exception, argument_error);
  }

 private:
  static inline constinit CComTypeInfoHolder type_info_{Iid, Libid, Major, Minor, LibraryLocale};
};

}  // namespace kelvra
