#pragma once
// Entering the component in the desktop-search host's list of components, and removing it,
// through the host's registrar (class {AC129136-EB1C-4FFF-B0A2-6D6761BE4138}).
#include <windows.h>

#include <cstdint>

#include "host.h"

namespace kelvra {

// Makes the host's registrar; create_host_registrar is the real one, tests pass their own.
using host_registrar_creator = HRESULT (*)(IHostRegistrar** registrar) noexcept;

// CoCreateInstance of the host's registrar: no outer object, any in-process or local server.
HRESULT create_host_registrar(IHostRegistrar** registrar) noexcept;

// Declares the component (its CLSID text and the six-element description array "Title", title,
// "Description", description, "Icon", icon), registers it for a null text and then for each of
// the extension_count extensions, and commits it; the commit's success code is the result.
// A failure after the declaration withdraws it with RemoveComponent and is returned. A null
// title, description or icon, or a missing extension, is E_POINTER before the host is asked.
HRESULT RegisterWithHost(REFCLSID clsid, const wchar_t* title, const wchar_t* description,
                         const wchar_t* icon, std::int32_t extension_count,
                         const wchar_t* const* extensions,
                         host_registrar_creator create_registrar = &create_host_registrar) noexcept;

// RemoveComponent with the CLSID's text; its result is the result.
HRESULT UnregisterFromHost(
    REFCLSID clsid, host_registrar_creator create_registrar = &create_host_registrar) noexcept;

}  // namespace kelvra
