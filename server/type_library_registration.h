#pragma once
// Registering the type library the DLL carries as its TYPELIB resource 1.
#include <windows.h>

namespace kelvra {

// Loads the library from the DLL (or, failing that, from the file beside it with the extension
// ".tlb") and registers it for the path it loaded from, with the directory of its help file.
HRESULT register_type_library() noexcept;

// Loads the library as register_type_library does and unregisters it by its own attributes; S_OK
// when it is not registered.
HRESULT unregister_type_library() noexcept;

}  // namespace kelvra
