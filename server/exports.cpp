// The functions the DLL exports (by name, through exports.def) and its load callback.
#include <windows.h>
#include <objbase.h>

#include "entry_points.h"
#include "load_callback.h"
#include "self_registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) noexcept {
  return kelvra::load_callback_answer(reason, kelvra::init_failed());
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept {
  return kelvra::get_process_class_object(clsid, iid, out);
}

STDAPI DllCanUnloadNow() noexcept { return kelvra::process_can_unload_now(); }

STDAPI DllRegisterServer() noexcept { return kelvra::register_server(); }

STDAPI DllUnregisterServer() noexcept { return kelvra::unregister_server(); }
