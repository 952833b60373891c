#pragma once
// The DLL's one module object: it counts the reasons not to unload, keeps the callbacks run at
// unload, and owns the lock for one-time initialisation of static data.
#include <objidl.h>
#include <windows.h>

#include <atomic>

#include "com_ptr.h"

namespace kelvra {

class registry_replacements;  // the registry-script interpreter's table of replacements

// Called once at unload with the data it was registered with.
using termination_callback = void (*)(void* data);

class CGoogleDesktopComponentKelvraModule {
 public:
  CGoogleDesktopComponentKelvraModule() noexcept;
  virtual ~CGoogleDesktopComponentKelvraModule();
  CGoogleDesktopComponentKelvraModule(const CGoogleDesktopComponentKelvraModule&) = delete;
  CGoogleDesktopComponentKelvraModule& operator=(const CGoogleDesktopComponentKelvraModule&) = delete;

  // Atomic; each returns the new count.
  virtual LONG Lock() noexcept;
  virtual LONG Unlock() noexcept;
  virtual LONG GetLockCount() noexcept;
  virtual HRESULT GetGlobalInterfaceTable(IGlobalInterfaceTable** out) noexcept;
  // Adds the replacement "APPID" = the AppID text.
  virtual HRESULT AddCommonReplacements(registry_replacements& replacements) noexcept;

  // Links a callback at the front of the termination list (under static_data_lock).
  HRESULT AddTerminationCallback(termination_callback callback, void* data) noexcept;

  // The lock for one-time initialisation of static data (the type-information cache).
  CRITICAL_SECTION& static_data_lock() noexcept;

  // False when a lock of the module state could not be initialised.
  bool initialised() const noexcept;

 private:
  struct termination_node {
    termination_callback callback;
    void* data;
    termination_node* next;
  };

  // Runs the callbacks front to back, each once, and frees the nodes; the list ends empty.
  void RunTerminationList() noexcept;

  // sizeof(*this) once static_data_lock is initialised; 0 before that and after destruction.
  UINT record_size_ = 0;
  std::atomic<LONG> lock_count_{0};
  termination_node* termination_list_ = nullptr;  // changed only under static_data_lock_
  CRITICAL_SECTION static_data_lock_{};
  com_ptr<IGlobalInterfaceTable> global_interface_table_;  // created on first request
};

// The process's module: set by the module object's constructor, null before and after it lives.
CGoogleDesktopComponentKelvraModule* current_module() noexcept;

}  // namespace kelvra
