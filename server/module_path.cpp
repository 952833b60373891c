#include "module_path.h"

#include "hresult.h"

namespace kelvra {

HMODULE this_module() noexcept {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

HRESULT GetModulePath(std::wstring& path) noexcept {
  return com_boundary([&]() -> HRESULT {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(this_module(), buffer, MAX_PATH);
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    // A path that fills the buffer was cut: the platform gives back the buffer size then.
    RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), length >= MAX_PATH);
    path.assign(buffer, length);
    return S_OK;
  });
}

}  // namespace kelvra
