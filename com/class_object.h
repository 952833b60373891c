#pragma once
// The class object of a creatable class: an IClassFactory that creates instances through the
// object map's instance creator, counted so that only references beyond the object map's own
// cached one hold a module lock.
#include <unknwn.h>

#include <atomic>

#include "object_map.h"

namespace kelvra {

// IClassFactory over an instance creator; its reference counting comes from CComObjectCached.
class CComClassFactory : public IClassFactory {
 public:
  explicit CComClassFactory(instance_creator create_instance) noexcept
      : create_instance_(create_instance) {}
  virtual ~CComClassFactory() = default;
  CComClassFactory(const CComClassFactory&) = delete;
  CComClassFactory& operator=(const CComClassFactory&) = delete;

  // Answers IUnknown and IClassFactory only.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                           void** out) noexcept override;
  // Always S_OK: true takes a module lock, false gives back one that an earlier true took (and
  // nothing when none is left).
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

 private:
  instance_creator create_instance_;
};

// A class object as the object map caches it. The count starts at 0; going from 1 to 2 takes
// the module's lock and going from 2 back to 1 gives it back, so the cached reference holds no
// lock and all other references together hold exactly one; at 0 the object is destroyed.
class CComObjectCached final : public CComClassFactory {
 public:
  using CComClassFactory::CComClassFactory;

  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

 private:
  std::atomic<LONG> reference_count_{0};
};

// The object map's class-object creator: a CComObjectCached over create_instance, asked for iid
// (IUnknown when the object map caches it). E_OUTOFMEMORY when it cannot be allocated; on any
// failure the object is destroyed and *out is null.
HRESULT create_cached_class_object(instance_creator create_instance, REFIID iid,
                                   void** out) noexcept;

// The object-map entry of a creatable class whose class object is a CComObjectCached, with no
// description, no component categories and nothing to do when the module starts or stops.
// update_registry may be null for a class that the DLL registers in some other way.
constexpr ObjectMapEntry creatable_class_entry(const CLSID* clsid, registry_updater update_registry,
                                               instance_creator create_instance) noexcept {
  return {
      .clsid = clsid,
      .update_registry = update_registry,
      .create_class_object = &create_cached_class_object,
      .create_instance = create_instance,
      .cached_class_object = nullptr,
      .registration_cookie = 0,
      .description = nullptr,
      .component_categories = {},
      .object_main = [](bool) noexcept {},
  };
}

}  // namespace kelvra
