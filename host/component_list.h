#pragma once
// The substitute host's list of indexing components, kept in the registry so that it outlives the
// process that registered a component: one key per component under
// HKEY_LOCAL_MACHINE\Software\Kelvra\SubstituteHost\Components\{CLSID}, with REG_SZ values Title,
// Description and Icon and a REG_MULTI_SZ value Extensions.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct host_component {
  std::wstring clsid;
  std::wstring title;
  std::wstring description;
  std::wstring icon;
  std::vector<std::wstring> extensions;
};

// The key under HKEY_LOCAL_MACHINE that holds one subkey per component.
inline constexpr wchar_t host_components_key[] = L"Software\\Kelvra\\SubstituteHost\\Components";

// Every stored component, sorted by clsid. An absent list is an empty one (S_OK).
HRESULT read_component_list(std::vector<host_component>& out) noexcept;

// Stores component under its clsid, replacing whatever was stored there before.
HRESULT store_component(const host_component& component) noexcept;

// Removes the component stored under clsid; S_FALSE if there is none.
HRESULT remove_component(std::wstring_view clsid) noexcept;

}  // namespace kelvra
