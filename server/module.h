#pragma once
// The DLL's one module object: the generic module of an in-process server, with this server's
// registry-script replacement "APPID".
#include "dll_module.h"

namespace kelvra {

class registry_replacements;  // the registry-script interpreter's table of replacements

class CGoogleDesktopComponentKelvraModule : public dll_module {
 public:
  // Adds the replacement "APPID" = the AppID text.
  virtual HRESULT AddCommonReplacements(registry_replacements& replacements) noexcept;
};

}  // namespace kelvra
