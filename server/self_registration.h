#pragma once
// What DllRegisterServer and DllUnregisterServer do: COM registration and host registration.
#include <windows.h>

namespace kelvra {

// The component's entry in the host's list: title, description, icon group and extension.
inline constexpr wchar_t host_title[] = L"Vondrel";
inline constexpr wchar_t host_description[] = L"Indexes dat files of 2ch";
inline constexpr int icon_resource = 201;
inline constexpr wchar_t host_extension[] = L"dat";

// RegisterModule, then RegisterWithHost with the icon text "PATH,201"; a failure of the host
// step is returned and leaves the COM registration in place.
HRESULT register_server() noexcept;

// UnregisterFromHost, then UnregisterModule, whose result is the result; a failure of the host
// step is not looked at, but for E_OUTOFMEMORY, which is the result when UnregisterModule
// succeeded (the host's entry remains).
HRESULT unregister_server() noexcept;

}  // namespace kelvra
