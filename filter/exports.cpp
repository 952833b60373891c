// The functions the filter DLL exports (by name, through exports.def) and its load callback.
#include <windows.h>
#include <objbase.h>

#include "entry_points.h"
#include "load_callback.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) noexcept {
  return kelvra::LoadCallbackAnswer(reason, kelvra::init_failed());
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept {
  return kelvra::GetProcessClassObject(clsid, iid, out);
}

STDAPI DllCanUnloadNow() noexcept { return kelvra::ProcessCanUnloadNow(); }

STDAPI DllRegisterServer() noexcept { return E_NOTIMPL; }

STDAPI DllUnregisterServer() noexcept { return E_NOTIMPL; }
