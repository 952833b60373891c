/*
 * Answers class-object requests through the published COM module and unload queries through the
 * module object's lock count, holding no state of its own.
 */
#include "entry_points.h"

#include "com_module.h"
#include "dll_module.h"

namespace kelvra {

HRESULT get_process_class_object(REFCLSID clsid, REFIID iid, void** out) noexcept {
  com_module* com = current_com_module();
  return com != nullptr ? com->get_class_object(clsid, iid, out) : E_UNEXPECTED;
}

HRESULT process_can_unload_now() noexcept {
  dll_module* module = current_module();
  return module == nullptr || module->GetLockCount() == 0 ? S_OK : S_FALSE;
}

}  // namespace kelvra
