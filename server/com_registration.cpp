#include "com_registration.h"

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
HRESULT ApplyAppIdScript(bool registering) noexcept {
  const script_replacement appid[] = {{u"APPID", utf16_view(KELVRA_APPID_TEXT)}};
  return ApplyRegistryScript(module_class::appid_script_resource, registering, appid);
}

HRESULT UpdateObjectMap(bool registering) noexcept {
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

}  // namespace

HRESULT RegisterModule() noexcept {
  const system_locale_scope locale;
  RETURN_IF_FAILED(ApplyAppIdScript(true));
  RETURN_IF_FAILED(UpdateObjectMap(true));
  return RegisterTypeLibrary();
}

HRESULT UnregisterModule() noexcept {
  const system_locale_scope locale;
  RETURN_IF_FAILED(UpdateObjectMap(false));
  RETURN_IF_FAILED(UnregisterTypeLibrary());
  return ApplyAppIdScript(false);
}

}  // namespace kelvra
