#include "self_registration.h"

#include <cwchar>
#include <string>

#include "com_registration.h"
#include "host_registration.h"
#include "hresult.h"
#include "module_path.h"
#include "sampleLib.h"

namespace kelvra {

HRESULT RegisterServer() noexcept {
  RETURN_IF_FAILED(RegisterModule());
  return com_boundary([&]() -> HRESULT {
    // The icon text names the same path that InprocServer32 holds (at most 1,023 units; longer
    // paths were refused by RegisterModule).
    constexpr DWORD path_buffer = 1024;
    std::wstring path(path_buffer, L'\0');
    const DWORD length = GetModuleFileNameW(this_module(), path.data(), path_buffer - 1);
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    path.resize(length);
    std::wstring icon(path.size() + 16, L'\0');
    const int written = swprintf(icon.data(), icon.size(), L"%ls,%d", path.c_str(), icon_resource);
    RETURN_HR_IF(E_UNEXPECTED, written < 0);
    icon.resize(static_cast<size_t>(written));
    const wchar_t* const extensions[] = {host_extension};
    return RegisterWithHost(CLSID_IndexKelvra, host_title, host_description, icon.c_str(), 1, extensions);
  });
}

HRESULT UnregisterServer() noexcept {
  UnregisterFromHost(CLSID_IndexKelvra);
  return UnregisterModule();
}

}  // namespace kelvra
