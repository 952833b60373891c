#pragma once
// Where the code runs from: the module (DLL or program) that holds it, and that module's path.
#include <windows.h>

#include <string>

namespace kelvra {

// The module that holds this code: the DLL or program this library is linked into.
HMODULE this_module() noexcept;

// A path may have any length: the buffer grows until the path fits.
inline constexpr DWORD any_path_length = 0;
// The buffer registration reads a path with, MAX_PATH units: a path of 260 units or more fills
// it and is refused.
inline constexpr DWORD registration_path_buffer = MAX_PATH;

// The full path of this_module(), read with a buffer of buffer_units units (any_path_length:
// whatever it takes). The last error as an HRESULT when there is none; 0x8007007A
// (ERROR_INSUFFICIENT_BUFFER) when the path fills the whole buffer, as the platform then cuts it.
HRESULT this_module_path(DWORD buffer_units, std::wstring& path) noexcept;

}  // namespace kelvra
