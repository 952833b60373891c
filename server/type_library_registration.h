#pragma once
// Registering the type library the DLL carries as its TYPELIB resource 1.
#include <windows.h>

namespace kelvra {

// Loads the library from the DLL (or, failing that, from the file beside it with the extension
// ".tlb") and registers it for the path it loaded from, with the directory of its help file.
HRESULT RegisterTypeLibrary() noexcept;

// Loads the library as RegisterTypeLibrary does and unregisters it by its own attributes; S_OK
// when it is not registered.
HRESULT UnregisterTypeLibrary() noexcept;

}  // namespace kelvra
