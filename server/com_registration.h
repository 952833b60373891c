#pragma once
// The server's registration with COM: the AppID script (REGISTRY 101), each object-map entry's
// registry update (the class script, REGISTRY 102) and the type library, all under the system
// default locale so the scripts read in the system's ANSI code page.
#include <windows.h>

namespace kelvra {

// AppID script, then the object map's entries, then the type library. The first failure ends it,
// and what the steps before it entered is removed again.
HRESULT RegisterModule() noexcept;

// The type library, then the object map's entries, then the AppID script, in unregister mode.
// Every step is taken; the first failure is returned. What is not registered is nothing to remove.
HRESULT UnregisterModule() noexcept;

}  // namespace kelvra
