#pragma once
// Applying one of the DLL's REGISTRY resources to HKEY_CLASSES_ROOT.
#include <windows.h>

#include <span>
#include <string_view>
#include <utility>

namespace kelvra {

using script_replacement = std::pair<std::u16string_view, std::u16string_view>;

// Reads REGISTRY resource_id from the DLL as 8-bit text in the ANSI code page of the calling
// thread's locale and applies it, registering or unregistering. The replacements are extra
// first, then the module's common ones, then "Module" = the DLL's path with every single quote
// doubled. A path of 260 units or more fails with 0x8007007A before anything is written.
HRESULT ApplyRegistryScript(int resource_id, bool registering,
                            std::span<const script_replacement> extra) noexcept;

}  // namespace kelvra
