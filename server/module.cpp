/*
 * Narrows the process's current module to this server's type and supplies the AppID replacement
 * that ApplyRegistryScript adds before it runs a script.
 */
#include "module.h"

#include "kelvra_ids.h"
#include "win32_registry.h"

namespace kelvra {

CGoogleDesktopComponentKelvraModule* current_server_module() noexcept {
  return dynamic_cast<CGoogleDesktopComponentKelvraModule*>(current_module());
}

HRESULT CGoogleDesktopComponentKelvraModule::AddCommonReplacements(
    registry_replacements& replacements) noexcept {
  return hresult_from_registry_error(replacements.add(u"APPID", utf16_view(KELVRA_APPID_TEXT)));
}

}  // namespace kelvra
