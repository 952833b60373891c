#pragma once
// The module object of an in-process COM server DLL: it counts the reasons not to unload, keeps
// the callbacks run at unload, owns the lock for one-time initialisation of static data, and is
// published as the process's one module while it lives. A server derives its own module from it.
#include <objidl.h>
#include <windows.h>

#include <atomic>

#include "com_ptr.h"

namespace kelvra {

// Called once at unload with the data it was registered with.
using termination_callback = void (*)(void* data);

class dll_module {
 public:
  // Initialises static_data_lock (a failure marks the start as failed), publishes the module
  // and runs the object map's start hooks.
  dll_module() noexcept;
  // Runs the stop hooks and the termination list, releases the global interface table and
  // destroys static_data_lock.
  virtual ~dll_module();
  dll_module(const dll_module&) = delete;
  dll_module& operator=(const dll_module&) = delete;

  // Atomic; each returns the new count.
  virtual LONG Lock() noexcept;
  virtual LONG Unlock() noexcept;
  virtual LONG GetLockCount() noexcept;
  // The locks of IClassFactory::LockServer, counted apart from the others as well as in the
  // lock count: an unlock_server with no lock_server left to match gives back nothing, so it
  // can never take a lock that a live object holds.
  void lock_server() noexcept;
  void unlock_server() noexcept;
  // The process's global interface table, created in-process on first use and cached.
  virtual HRESULT GetGlobalInterfaceTable(IGlobalInterfaceTable** out) noexcept;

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
  void run_termination_list() noexcept;

  // sizeof(*this) once static_data_lock is initialised; 0 before that and after destruction.
  UINT record_size_ = 0;
  std::atomic<LONG> lock_count_{0};
  std::atomic<LONG> server_lock_count_{0};        // the part of lock_count_ that LockServer holds
  termination_node* termination_list_ = nullptr;  // changed only under static_data_lock_
  CRITICAL_SECTION static_data_lock_{};
  com_ptr<IGlobalInterfaceTable> global_interface_table_;  // created on first request
};

// The process's module: set by the module object's constructor, null before and after it lives.
dll_module* current_module() noexcept;

}  // namespace kelvra
