/*
 * Finds the module holding this code by the address of one of its own functions, then reads its
 * path into a fixed or growing buffer.
 */
#include "module_path.h"

#include "hresult.h"

namespace kelvra {

HMODULE this_module() noexcept {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&this_module), &module);
  return module;
}

HRESULT this_module_path(DWORD buffer_units, std::wstring& path) noexcept {
  return com_boundary([&]() -> HRESULT {
    const bool grows = buffer_units == any_path_length;
    path.resize(grows ? MAX_PATH : buffer_units);
    for (;;) {
      const DWORD length =
          GetModuleFileNameW(this_module(), path.data(), static_cast<DWORD>(path.size()));
      RETURN_LAST_ERROR_IF(length == 0);
      // With 260 units, a path of 259 leaves room for the terminator; a result of 260 means it was
      // cut, and a growing buffer goes to 520.
      if (length < path.size()) {
        path.resize(length);
        return S_OK;
      }
      // The platform gives back the buffer size when the path did not fit.
      RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), !grows);
      path.resize(path.size() * 2);
    }
  });
}

}  // namespace kelvra
