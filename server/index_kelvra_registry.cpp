/*
 * Passes the object map's registration call on to ApplyRegistryScript, whose HRESULT goes back to
 * the caller unchanged.
 */
#include "index_kelvra_registry.h"

#include "module.h"
#include "registry_script_resource.h"

namespace kelvra {

HRESULT update_index_kelvra_registry(bool registering) noexcept {
  return ApplyRegistryScript(CGoogleDesktopComponentKelvraModule::class_script_resource,
                             registering, {});
}

}  // namespace kelvra
