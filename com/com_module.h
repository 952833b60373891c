#pragma once
// The COM module record: the object map and the lock that serialises the creation of cached
// class objects. Built before the module object and terminated after it.
#include <windows.h>

#include <span>

#include "object_map.h"

namespace kelvra {

class com_module {
 public:
  // Initialises object_map_lock (a failure marks the start as failed) and publishes the record
  // as the process's COM module.
  explicit com_module(std::span<ObjectMapEntry> object_map) noexcept;
  // Releases every cached class object, destroys object_map_lock and sets the record size to 0.
  ~com_module();
  com_module(const com_module&) = delete;
  com_module& operator=(const com_module&) = delete;

  // The class-object request: the cached class object of clsid, asked for iid; it is created
  // on the first request, once even when threads race for it.
  HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out) noexcept;

  // The object map, for self-registration's walk over its registry updates.
  std::span<ObjectMapEntry> object_map() const noexcept { return object_map_; }

  // Calls every entry's start/stop hook with starting.
  void run_object_main_hooks(bool starting) noexcept;

  // False before initialisation, once object_map_lock failed, and after termination.
  bool initialised() const noexcept { return record_size_ != 0; }

 private:
  UINT record_size_ = 0;
  std::span<ObjectMapEntry> object_map_;
  CRITICAL_SECTION object_map_lock_{};
};

// The process's COM module: set by its constructor, null before it and once its destructor ran.
com_module* current_com_module() noexcept;

}  // namespace kelvra
