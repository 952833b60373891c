// The functions the DLL exports (by name, through exports.def) and its load callback.
#include <windows.h>
#include <objbase.h>

#include "entry_points.h"
#include "load_callback.h"
#include "self_registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) noexcept {
  return kelvra::LoadCallbackAnswer(reason, kelvra::init_failed());
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept {
  return kelvra::GetProcessClassObject(clsid, iid, out);
}

STDAPI DllCanUnloadNow() noexcept { return kelvra::ProcessCanUnloadNow(); }

STDAPI DllRegisterServer() noexcept {
  return kelvra::RegisterServer();
}

STDAPI DllUnregisterServer() noexcept {
  return kelvra::UnregisterServer();
}
