#include "com_type_info_holder.h"

#include <oleauto.h>

#include <cwchar>
#include <new>

#include "com_ptr.h"
#include "critical_section_guard.h"
#include "dll_module.h"
#include "hresult.h"

namespace kelvra {
namespace {

// The registered library for the caller's locale. A library is registered for the one locale it
// declares, and the platform may find it for exactly that locale only; a caller with any other
// (a host on a Japanese system, or one that passes LOCALE_USER_DEFAULT) could then never reach
// the interface through IDispatch. So a failed load is tried once more with the library's own
// locale; when that fails too, the first failure is the answer.
HRESULT load_registered_library(const GUID& libid, WORD major, WORD minor, LCID lcid,
                                LCID library_locale, ITypeLib** out) noexcept {
  const HRESULT hr = LoadRegTypeLib(libid, major, minor, lcid, out);
  if (SUCCEEDED(hr) || lcid == library_locale) return hr;
  return SUCCEEDED(LoadRegTypeLib(libid, major, minor, library_locale, out)) ? S_OK : hr;
}

}  // namespace

HRESULT CComTypeInfoHolder::GetTypeInfo(LCID lcid, ITypeInfo** out) noexcept {
  RETURN_HR_IF(E_POINTER, out == nullptr);
  *out = nullptr;
  RETURN_IF_FAILED(ensure_loaded(lcid));
  ITypeInfo* const info = info_.load(std::memory_order_acquire);
  info->AddRef();
  *out = info;
  return S_OK;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) noexcept {
  RETURN_IF_FAILED(ensure_loaded(lcid));
  // The platform's type information reads the names and writes the DISPIDs without looking, so
  // a caller's null array would bring the whole process down.
  RETURN_HR_IF(E_INVALIDARG, names == nullptr || ids == nullptr);
  if (count == 1 && find_cached_name(names[0], ids)) return S_OK;
  // Several names (a method and its parameters) or a name written otherwise: the type
  // information matches without regard to case.
  return info_.load(std::memory_order_acquire)->GetIDsOfNames(names, count, ids);
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* object, DISPID id, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) noexcept {
  RETURN_IF_FAILED(ensure_loaded(lcid));
  return info_.load(std::memory_order_acquire)
      ->Invoke(object, id, flags, params, result, exception, argument_error);
}

HRESULT CComTypeInfoHolder::ensure_loaded(LCID lcid) noexcept {
  if (info_.load(std::memory_order_acquire) && names_.load(std::memory_order_acquire)) {
    return S_OK;
  }
  return load_under_lock(lcid);
}

HRESULT CComTypeInfoHolder::load_under_lock(LCID lcid) noexcept {
  dll_module* const module = current_module();
  RETURN_HR_IF(E_UNEXPECTED, module == nullptr || !module->initialised());
  critical_section_guard guard(module->static_data_lock());
  if (!info_.load(std::memory_order_relaxed)) RETURN_IF_FAILED(load_type_info(lcid));
  if (!names_.load(std::memory_order_relaxed)) RETURN_IF_FAILED(build_name_cache());
  return S_OK;
}

HRESULT CComTypeInfoHolder::load_type_info(LCID lcid) noexcept {
  com_ptr<ITypeLib> library;
  RETURN_IF_FAILED(
      load_registered_library(*libid_, major_, minor_, lcid, library_locale_, library.put()));
  com_ptr<ITypeInfo> info;
  RETURN_IF_FAILED(library->GetTypeInfoOfGuid(*iid_, info.put()));
  if (com_ptr<ITypeInfo2> info2 = info.query<ITypeInfo2>()) {
    info.attach(info2.detach());
  }
  info_.store(info.detach(), std::memory_order_release);
  // Without the callback the cache would only be left behind at unload, so its result is not
  // examined.
  current_module()->AddTerminationCallback(&CComTypeInfoHolder::release_cache, this);
  return S_OK;
}

HRESULT CComTypeInfoHolder::build_name_cache() noexcept {
  ITypeInfo* const info = info_.load(std::memory_order_relaxed);
  TYPEATTR* attributes = nullptr;
  RETURN_IF_FAILED(info->GetTypeAttr(&attributes));
  const UINT count = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);

  auto* const names = new (std::nothrow) cached_name[count]{};
  RETURN_HR_IF(E_OUTOFMEMORY, names == nullptr);
  for (UINT i = 0; i < count; ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(info->GetFuncDesc(i, &function))) continue;
    BSTR name = nullptr;
    if (SUCCEEDED(info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr)) &&
        name != nullptr) {
      names[i] = cached_name{name, SysStringLen(name), function->memid};
    }
    info->ReleaseFuncDesc(function);
  }
  name_count_ = count;
  names_.store(names, std::memory_order_release);
  return S_OK;
}

bool CComTypeInfoHolder::find_cached_name(const wchar_t* name, DISPID* id) const noexcept {
  if (name == nullptr) return false;
  const std::size_t length = std::wcslen(name);
  const cached_name* const names = names_.load(std::memory_order_acquire);
  for (UINT i = 0; i < name_count_; ++i) {
    const cached_name& entry = names[i];
    if (entry.name != nullptr && entry.length == length &&
        std::wmemcmp(entry.name, name, length) == 0) {
      *id = entry.id;
      return true;
    }
  }
  return false;
}

void CComTypeInfoHolder::release_cache(void* data) noexcept {
  auto* const holder = static_cast<CComTypeInfoHolder*>(data);
  if (ITypeInfo* const info = holder->info_.exchange(nullptr)) info->Release();
  if (cached_name* const names = holder->names_.exchange(nullptr)) {
    for (UINT i = 0; i < holder->name_count_; ++i) SysFreeString(names[i].name);
    delete[] names;
  }
  holder->name_count_ = 0;
}

}  // namespace kelvra
