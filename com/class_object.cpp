/*
 * Hands out class objects and creates instances through the creator each was given.
 * create_cached_class_object takes the first reference by way of QueryInterface; from then on
 * AddRef and Release compare the count with fixed values to decide when the module is locked,
 * unlocked or the object destroyed.
 */
#include "class_object.h"

#include <new>

#include "dll_module.h"
#include "hresult.h"

namespace kelvra {

HRESULT CComClassFactory::QueryInterface(REFIID iid, void** out) noexcept {
  RETURN_HR_IF(E_POINTER, out == nullptr);
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    AddRef();
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
  RETURN_HR_IF(E_POINTER, out == nullptr);
  *out = nullptr;
  // An aggregate hands its outer object only its own IUnknown.
  RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr && !IsEqualIID(iid, IID_IUnknown));
  return create_instance_(outer, iid, out);
}

HRESULT CComClassFactory::LockServer(BOOL lock) noexcept {
  // Without a current module there is no lock to count, and the call still succeeds.
  if (dll_module* module = current_module()) {
    if (lock) {
      module->lock_server();
    } else {
      module->unlock_server();
    }
  }
  return S_OK;
}

ULONG CComObjectCached::AddRef() noexcept {
  const LONG count = ++reference_count_;
  // Only the step from 1 to 2 locks: a third reference gives 3 and leaves the module alone.
  if (count == 2) {
    if (dll_module* module = current_module()) module->Lock();
  }
  return static_cast<ULONG>(count);
}

ULONG CComObjectCached::Release() noexcept {
  // The result is kept in a local because the object may be gone by the return.
  const LONG count = --reference_count_;
  if (count == 0) {
    delete this;
  } else if (count == 1) {
    if (dll_module* module = current_module()) module->Unlock();
  }
  return static_cast<ULONG>(count);
}

HRESULT create_cached_class_object(instance_creator create_instance, REFIID iid,
                                   void** out) noexcept {
  RETURN_HR_IF(E_POINTER, out == nullptr);
  *out = nullptr;
  auto* object = new (std::nothrow) CComObjectCached(create_instance);
  RETURN_HR_IF(E_OUTOFMEMORY, object == nullptr);
  const HRESULT hr = object->QueryInterface(iid, out);
  // A failed QueryInterface added no reference, so the count is still 0; Release would take it to
  // -1 and destroy nothing.
  if (FAILED(hr)) delete object;
  return hr;
}

}  // namespace kelvra
