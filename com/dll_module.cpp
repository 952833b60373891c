/*
 * Keeps the process-wide module state: the published pointer, the lock counts and what has to be
 * undone at unload. The constructor sets up the critical section and publishes the object before
 * the start hooks run, so they can already reach it through current_module(). The destructor runs
 * the stop hooks, then the callbacks, and only then gives up the cached table, the critical
 * section and the pointer.
 */
#include "dll_module.h"

#include <new>
#include <utility>

#include "com_module.h"
#include "critical_section_guard.h"
#include "hresult.h"
#include "load_callback.h"

namespace kelvra {
namespace {

constinit std::atomic<dll_module*> process_module{nullptr};

}  // namespace

dll_module::dll_module() noexcept {
  if (InitializeCriticalSectionAndSpinCount(&static_data_lock_, 0)) {
    // Nonzero marks the lock as usable; GetGlobalInterfaceTable and AddTerminationCallback test
    // this before they enter it.
    record_size_ = sizeof(*this);
  } else {
    mark_init_failed();
  }
  process_module.store(this);
  if (com_module* com = current_com_module()) com->run_object_main_hooks(true);
}

dll_module::~dll_module() {
  if (com_module* com = current_com_module()) com->run_object_main_hooks(false);
  if (record_size_ != 0) {
    run_termination_list();
    global_interface_table_.reset();
    DeleteCriticalSection(&static_data_lock_);
    record_size_ = 0;
  }
  // Cleared last, so termination callbacks still find the module, and only if the pointer still
  // names this object.
  dll_module* self = this;
  process_module.compare_exchange_strong(self, nullptr);
}

LONG dll_module::Lock() noexcept { return ++lock_count_; }

LONG dll_module::Unlock() noexcept { return --lock_count_; }

LONG dll_module::GetLockCount() noexcept { return lock_count_.load(); }

void dll_module::lock_server() noexcept {
  ++server_lock_count_;
  Lock();
}

void dll_module::unlock_server() noexcept {
  LONG held = server_lock_count_.load();
  // A failed exchange reloads held, so the test is repeated: with one lock and two callers, one
  // takes 1 to 0 and the other sees 0 and skips Unlock().
  while (held > 0 && !server_lock_count_.compare_exchange_weak(held, held - 1)) {
  }
  if (held > 0) Unlock();
}

HRESULT dll_module::GetGlobalInterfaceTable(IGlobalInterfaceTable** out) noexcept {
  RETURN_HR_IF(E_POINTER, out == nullptr);
  *out = nullptr;
  RETURN_HR_IF(E_UNEXPECTED, record_size_ == 0);
  critical_section_guard guard(static_data_lock_);
  if (!global_interface_table_) {
    RETURN_IF_FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IGlobalInterfaceTable,
                                      global_interface_table_.put_void()));
  }
  global_interface_table_->AddRef();
  *out = global_interface_table_.get();
  return S_OK;
}

HRESULT dll_module::AddTerminationCallback(termination_callback callback, void* data) noexcept {
  RETURN_HR_IF(E_UNEXPECTED, record_size_ == 0);
  auto* node = new (std::nothrow) termination_node{callback, data, nullptr};
  RETURN_HR_IF(E_OUTOFMEMORY, node == nullptr);
  // CComTypeInfoHolder::load_type_info arrives with this lock held; a critical section lets its
  // owner enter again.
  critical_section_guard guard(static_data_lock_);
  node->next = termination_list_;
  termination_list_ = node;
  return S_OK;
}

CRITICAL_SECTION& dll_module::static_data_lock() noexcept { return static_data_lock_; }

bool dll_module::initialised() const noexcept { return record_size_ != 0; }

void dll_module::run_termination_list() noexcept {
  termination_node* node = nullptr;
  {
    critical_section_guard guard(static_data_lock_);
    // Detaching the list first lets the callbacks run without the lock.
    node = std::exchange(termination_list_, nullptr);
  }
  // The newest node is at the front, so callbacks run in the reverse order of their addition.
  while (node) {
    termination_node* next = node->next;
    node->callback(node->data);
    delete node;
    node = next;
  }
}

dll_module* current_module() noexcept { return process_module.load(); }

}  // namespace kelvra
