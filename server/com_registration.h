#pragma once
// The server's registration with COM: the AppID script (REGISTRY 101), each object-map entry's
// registry update (the class script, REGISTRY 102) and the type library, all under the system
// default locale so the scripts read in the system's ANSI code page.
#include <windows.h>

namespace kelvra {

// AppID script, then the object map's entries, then the type library; the first failure ends it.
HRESULT RegisterModule() noexcept;

// The object map's entries, then the type library, then the AppID script, in unregister mode;
// the first failure ends it.
HRESULT UnregisterModule() noexcept;

}  // namespace kelvra
