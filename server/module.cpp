#include "module.h"

#include <new>
#include <utility>

#include "com_module.h"
#include "critical_section_guard.h"
#include "hresult.h"
#include "kelvra_ids.h"
#include "load_callback.h"
#include "registry_replacements.h"

namespace kelvra {
namespace {

constinit std::atomic<CGoogleDesktopComponentKelvraModule*> process_module{nullptr};

}  // namespace

CGoogleDesktopComponentKelvraModule::CGoogleDesktopComponentKelvraModule() noexcept {
  if (InitializeCriticalSectionAndSpinCount(&static_data_lock_, 0)) {
    record_size_ = sizeof(*this);
  } else {
    mark_init_failed();
  }
  process_module.store(this);
  if (com_module* com = current_com_module()) com->RunObjectMainHooks(true);
}

CGoogleDesktopComponentKelvraModule::~CGoogleDesktopComponentKelvraModule() {
  if (com_module* com = current_com_module()) com->RunObjectMainHooks(false);
  if (record_size_ != 0) {
    RunTerminationList();
    global_interface_table_.reset();
    DeleteCriticalSection(&static_data_lock_);
    record_size_ = 0;
  }
  CGoogleDesktopComponentKelvraModule* self = this;
  process_module.compare_exchange_strong(self, nullptr);
}

LONG CGoogleDesktopComponentKelvraModule::Lock() noexcept { return ++lock_count_; }

LONG CGoogleDesktopComponentKelvraModule::Unlock() noexcept { return --lock_count_; }

LONG CGoogleDesktopComponentKelvraModule::GetLockCount() noexcept { return lock_count_.load(); }

HRESULT CGoogleDesktopComponentKelvraModule::GetGlobalInterfaceTable(
    IGlobalInterfaceTable** out) noexcept {
  RETURN_HR_IF(E_POINTER, out == nullptr);
  *out = nullptr;
  RETURN_HR_IF(E_UNEXPECTED, record_size_ == 0);
  critical_section_guard guard(static_data_lock_);
  if (!global_interface_table_) {
    RETURN_IF_FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                                      global_interface_table_.put_void()));
  }
  global_interface_table_->AddRef();
  *out = global_interface_table_.get();
  return S_OK;
}

HRESULT CGoogleDesktopComponentKelvraModule::AddCommonReplacements(
    registry_replacements& replacements) noexcept {
  return replacements.Add(L"APPID", KELVRA_APPID_TEXT);
}

HRESULT CGoogleDesktopComponentKelvraModule::AddTerminationCallback(termination_callback callback,
                                                                    void* data) noexcept {
  RETURN_HR_IF(E_UNEXPECTED, record_size_ == 0);
  auto* node = new (std::nothrow) termination_node{callback, data, nullptr};
  RETURN_HR_IF(E_OUTOFMEMORY, node == nullptr);
  critical_section_guard guard(static_data_lock_);
  node->next = termination_list_;
  termination_list_ = node;
  return S_OK;
}

CRITICAL_SECTION& CGoogleDesktopComponentKelvraModule::static_data_lock() noexcept {
  return static_data_lock_;
}

bool CGoogleDesktopComponentKelvraModule::initialised() const noexcept { return record_size_ != 0; }

void CGoogleDesktopComponentKelvraModule::RunTerminationList() noexcept {
  termination_node* node = nullptr;
  {
    critical_section_guard guard(static_data_lock_);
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

CGoogleDesktopComponentKelvraModule* current_module() noexcept { return process_module.load(); }

}  // namespace kelvra
