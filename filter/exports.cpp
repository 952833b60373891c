// The functions the filter DLL exports (by name, through exports.def) and its load callback.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "entry_points.h"
#include "filter_registration.h"
#include "hresult.h"
#include "load_callback.h"
#include "module_path.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) noexcept {
  return kelvra::load_callback_answer(reason, kelvra::init_failed());
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept {
  return kelvra::get_process_class_object(clsid, iid, out);
}

STDAPI DllCanUnloadNow() noexcept { return kelvra::process_can_unload_now(); }

STDAPI DllRegisterServer() noexcept {
  return kelvra::com_boundary([] {
    std::wstring path;
    // The filter is registered from wherever it is, however long the path.
    RETURN_IF_FAILED(kelvra::this_module_path(kelvra::any_path_length, path));
    return kelvra::register_search_filter(path);
  });
}

STDAPI DllUnregisterServer() noexcept { return kelvra::unregister_search_filter(); }
