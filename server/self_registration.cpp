#include "self_registration.h"

#include <cwchar>
#include <string>

#include "com_registration.h"
#include "host_registration.h"
#include "hresult.h"
#include "module_path.h"
#include "sampleLib.h"

namespace kelvra {

HRESULT register_server() noexcept {
  RETURN_IF_FAILED(RegisterModule());
  return com_boundary([&]() -> HRESULT {
    // The icon text names the same path that InprocServer32 holds, read by the same rule.
    std::wstring path;
    RETURN_IF_FAILED(this_module_path(registration_path_buffer, path));
    std::wstring icon(path.size() + 16, L'\0');
    const int written = swprintf(icon.data(), icon.size(), L"%ls,%d", path.c_str(), icon_resource);
    RETURN_HR_IF(E_UNEXPECTED, written < 0);
    icon.resize(static_cast<size_t>(written));
    const wchar_t* const extensions[] = {host_extension};
    return RegisterWithHost(CLSID_IndexKelvra, host_title, host_description, icon.c_str(), 1,
                            extensions);
  });
}

HRESULT unregister_server() noexcept {
  // Any other failure of the host step (a host that is not installed) is not looked at; one for
  // want of memory left the host's entry in place, and a success would say it was removed.
  const HRESULT host = UnregisterFromHost(CLSID_IndexKelvra);
  const HRESULT module = UnregisterModule();
  return SUCCEEDED(module) && host == E_OUTOFMEMORY ? E_OUTOFMEMORY : module;
}

}  // namespace kelvra
