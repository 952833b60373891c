#include "module.h"

#include "kelvra_ids.h"
#include "registry_replacements.h"

namespace kelvra {

HRESULT CGoogleDesktopComponentKelvraModule::AddCommonReplacements(
    registry_replacements& replacements) noexcept {
  return replacements.Add(L"APPID", KELVRA_APPID_TEXT);
}

}  // namespace kelvra
