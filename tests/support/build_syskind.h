#pragma once
// The kind of system the type library is laid out for: that of the build's pointer size, since
// widl lays it out for the 32-bit or the 64-bit build it is compiled into.
#include <windows.h>
#include <oaidl.h>

namespace kelvra::testing_support {

inline constexpr SYSKIND build_syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
// The name of its subkey under the version and locale of a registered type library.
inline constexpr const wchar_t* build_syskind_key = sizeof(void*) == 8 ? L"win64" : L"win32";

}  // namespace kelvra::testing_support
