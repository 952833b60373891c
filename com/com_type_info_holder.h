#pragma once
// The type information of one dual interface, loaded from its registered type library once per
// process and shared by every object that implements the interface, with a cache of the
// interface's function names for GetIDsOfNames.
#include <oaidl.h>

#include <atomic>

namespace kelvra {

class CComTypeInfoHolder {
 public:
  // iid: the interface; libid, major, minor: its registered type library; library_locale:
  // the locale the library declares, which is the one it is registered for.
  constexpr CComTypeInfoHolder(const IID* iid, const GUID* libid, WORD major, WORD minor,
                               LCID library_locale) noexcept
      : iid_(iid), libid_(libid), major_(major), minor_(minor), library_locale_(library_locale) {}
  CComTypeInfoHolder(const CComTypeInfoHolder&) = delete;
  CComTypeInfoHolder& operator=(const CComTypeInfoHolder&) = delete;

  // The IDispatch operations, shared by every object of the interface; Invoke calls the member
  // through object, the object's table of the interface. The interface identity and the
  // type-information index that IDispatch passes are not examined, so they are not taken.
  HRESULT GetTypeInfo(LCID lcid, ITypeInfo** out) noexcept;
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept;
  HRESULT Invoke(IDispatch* object, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) noexcept;

 private:
  // One function of the interface; an element left empty (null name) when the function's
  // description or name could not be had.
  struct cached_name {
    BSTR name;
    UINT length;  // in UTF-16 units
    DISPID id;
  };

  // Loads what is missing; nothing when the type information and the name cache are present.
  HRESULT ensure_loaded(LCID lcid) noexcept;
  // Under static_data_lock: loads the type information if it is not cached, then builds the
  // name cache if it is not built.
  HRESULT load_under_lock(LCID lcid) noexcept;
  HRESULT load_type_info(LCID lcid) noexcept;
  HRESULT build_name_cache() noexcept;
  // A single name found with identical UTF-16 units in the name cache.
  bool find_cached_name(const wchar_t* name, DISPID* id) const noexcept;

  // The termination callback: releases the type information and frees the name cache.
  static void release_cache(void* data) noexcept;

  const IID* iid_;
  const GUID* libid_;
  WORD major_;
  WORD minor_;
  LCID library_locale_;
  // Written only under static_data_lock; once set, read without it. name_count_ is written
  // before names_ is published.
  std::atomic<ITypeInfo*> info_{nullptr};
  std::atomic<cached_name*> names_{nullptr};
  UINT name_count_ = 0;
};

}  // namespace kelvra
