#pragma once
// Where the DLL is: its module handle and its full path as registration uses them.
#include <windows.h>

#include <string>

namespace kelvra {

// The DLL that holds this code.
HMODULE this_module() noexcept;

// The DLL's full path, read with a buffer of MAX_PATH (260) units: the platform's last error as
// an HRESULT when there is none, 0x8007007A (ERROR_INSUFFICIENT_BUFFER) when it fills the whole
// buffer, which a path of 260 units or more does.
HRESULT GetModulePath(std::wstring& path) noexcept;

}  // namespace kelvra
