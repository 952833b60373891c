#pragma once
// The table of creatable classes: one entry per class, with the creators COM reaches it through
// and the class object cached once it has been asked for.
#include <comcat.h>
#include <unknwn.h>

#include <atomic>
#include <span>

namespace kelvra {

// Makes an instance: a plain object when outer is null, the inner part of an aggregate otherwise.
using instance_creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out) noexcept;
// Makes the class object of a class, which creates its instances with create_instance.
using class_object_creator = HRESULT (*)(instance_creator create_instance, REFIID iid,
                                         void** out) noexcept;
// Enters the class in the registry (true) or removes it (false).
using registry_updater = HRESULT (*)(bool registering) noexcept;
// Called with true when the module object is constructed and with false when it is destroyed.
using object_main_hook = void (*)(bool starting) noexcept;

// A component category the class implements (or, with required set, needs of its container).
struct component_category {
  const CATID* category;
  bool required;
};

struct ObjectMapEntry {
  const CLSID* clsid;
  registry_updater update_registry;
  class_object_creator create_class_object;
  instance_creator create_instance;
  // Null until the first request; then the class object, held with one reference. Read without
  // a lock; written only under the COM module's object_map_lock.
  std::atomic<IUnknown*> cached_class_object;
  DWORD registration_cookie;  // 0: only servers that run in their own process need one
  const wchar_t* description;
  std::span<const component_category> component_categories;
  object_main_hook object_main;
};

}  // namespace kelvra
