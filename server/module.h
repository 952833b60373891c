#pragma once
// The DLL's one module object: the generic module of an in-process server, with this server's
// registry-script replacement "APPID" and the resource numbers of its two registry scripts.
#include "dll_module.h"
#include "registry_replacements.h"

namespace kelvra {

class CGoogleDesktopComponentKelvraModule : public dll_module {
 public:
  static constexpr int appid_script_resource = 101;
  static constexpr int class_script_resource = 102;

  // Adds the replacement "APPID" = the AppID text.
  virtual HRESULT AddCommonReplacements(registry_replacements& replacements) noexcept;
};

// The process's module object while it lives (the DLL's is in process_instance.cpp), null before
// and after, and while the process's module is of another kind.
CGoogleDesktopComponentKelvraModule* current_server_module() noexcept;

}  // namespace kelvra
