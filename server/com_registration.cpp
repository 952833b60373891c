#include "com_registration.h"

#include <cstddef>
#include <iterator>

#include "com_module.h"
#include "hresult.h"
#include "kelvra_ids.h"
#include "module.h"
#include "registry_script_resource.h"
#include "system_locale_scope.h"
#include "type_library_registration.h"
#include "win32_registry.h"

namespace kelvra {
namespace {

using module_class = CGoogleDesktopComponentKelvraModule;

// The AppID script's caller passes "APPID" itself, ahead of the module's common replacement.
HRESULT apply_appid_script(bool registering) noexcept {
  const script_replacement appid[] = {{u"APPID", utf16_view(KELVRA_APPID_TEXT)}};
  return ApplyRegistryScript(module_class::appid_script_resource, registering, appid);
}

HRESULT update_object_map(bool registering) noexcept {
  com_module* com = current_com_module();
  RETURN_HR_IF(E_UNEXPECTED, com == nullptr);
  HRESULT result = S_OK;
  for (ObjectMapEntry& entry : com->object_map()) {
    if (entry.update_registry == nullptr) continue;
    result = entry.update_registry(registering);
    if (FAILED(result)) return result;
  }
  return result;
}

// A type library that fails to register may have been entered in part: what it entered goes.
HRESULT update_type_library(bool registering) noexcept {
  if (!registering) return unregister_type_library();
  const HRESULT registered = register_type_library();
  if (FAILED(registered)) unregister_type_library();
  return registered;
}

// The steps of the COM registration in the order they register; each one that fails in
// register mode has undone itself (the interpreter applies a failed script again in unregister
// mode).
using registration_step = HRESULT (*)(bool registering) noexcept;
constexpr registration_step registration_steps[] = {&apply_appid_script, &update_object_map,
                                                    &update_type_library};

}  // namespace

HRESULT RegisterModule() noexcept {
  const system_locale_scope locale;
  HRESULT result = S_OK;
  for (std::size_t done = 0; done < std::size(registration_steps); ++done) {
    result = registration_steps[done](true);
    if (FAILED(result)) {
      // A registration that fails leaves nothing of its own: the steps before undone, last first.
      while (done > 0) registration_steps[--done](false);
      return result;
    }
  }
  return result;
}

HRESULT UnregisterModule() noexcept {
  const system_locale_scope locale;
  // Every step is taken whatever the others answered, so that a failed one (a type library that
  // cannot be loaded) leaves no other entries behind; the first failure is the answer.
  HRESULT result = S_OK;
  HRESULT first_failure = S_OK;
  for (auto step = std::rbegin(registration_steps); step != std::rend(registration_steps); ++step) {
    result = (*step)(false);
    if (FAILED(result) && SUCCEEDED(first_failure)) first_failure = result;
  }
  return FAILED(first_failure) ? first_failure : result;
}

}  // namespace kelvra
