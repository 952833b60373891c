#include "com_module.h"

#include <atomic>

#include "critical_section_guard.h"
#include "hresult.h"
#include "load_callback.h"

namespace kelvra {
namespace {

constinit std::atomic<com_module*> process_com_module{nullptr};

}  // namespace

com_module::com_module(std::span<ObjectMapEntry> object_map) noexcept : object_map_(object_map) {
  if (InitializeCriticalSectionAndSpinCount(&object_map_lock_, 0)) {
    record_size_ = sizeof(*this);
  } else {
    mark_init_failed();
  }
  process_com_module.store(this);
}

com_module::~com_module() {
  com_module* self = this;
  process_com_module.compare_exchange_strong(self, nullptr);
  if (record_size_ == 0) return;
  // The cached reference is the class object's last one unless a client still holds it; its
  // count goes from 1 to 0, which destroys it without touching the module's lock count.
  for (ObjectMapEntry& entry : object_map_) {
    if (IUnknown* cached = entry.cached_class_object.exchange(nullptr)) cached->Release();
  }
  DeleteCriticalSection(&object_map_lock_);
  record_size_ = 0;
}

HRESULT com_module::get_class_object(REFCLSID clsid, REFIID iid, void** out) noexcept {
  RETURN_HR_IF(E_UNEXPECTED, record_size_ == 0);
  RETURN_HR_IF(E_POINTER, out == nullptr);
  *out = nullptr;

  ObjectMapEntry* found = nullptr;
  for (ObjectMapEntry& entry : object_map_) {
    if (entry.create_class_object != nullptr && IsEqualCLSID(*entry.clsid, clsid)) {
      found = &entry;
      break;
    }
  }
  RETURN_HR_IF(CLASS_E_CLASSNOTAVAILABLE, found == nullptr);

  HRESULT hr = S_OK;
  IUnknown* class_object = found->cached_class_object.load();
  if (class_object == nullptr) {
    // Looked at again under the lock, so threads racing for the first request make one object.
    critical_section_guard guard(object_map_lock_);
    class_object = found->cached_class_object.load();
    if (class_object == nullptr) {
      hr = found->create_class_object(found->create_instance, IID_IUnknown,
                                      reinterpret_cast<void**>(&class_object));
      if (SUCCEEDED(hr)) found->cached_class_object.store(class_object);
    }
  }
  if (class_object != nullptr) hr = class_object->QueryInterface(iid, out);
  if (*out == nullptr && hr == S_OK) hr = CLASS_E_CLASSNOTAVAILABLE;
  return hr;
}

void com_module::run_object_main_hooks(bool starting) noexcept {
  for (ObjectMapEntry& entry : object_map_) {
    if (entry.object_main != nullptr) entry.object_main(starting);
  }
}

com_module* current_com_module() noexcept { return process_com_module.load(); }

}  // namespace kelvra
