// The functions the filter DLL exports (by name, through exports.def) and its load callback.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "entry_points.h"
#include "filter_registration.h"
#include "hresult.h"
#include "load_callback.h"

// The start of this DLL's image, which is its module handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// This DLL's full path, however long; the platform's error when it cannot be had.
HRESULT ModulePath(std::wstring& path) {
  path.resize(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    if (length < path.size()) {
      path.resize(length);
      return S_OK;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) noexcept {
  return kelvra::LoadCallbackAnswer(reason, kelvra::init_failed());
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept {
  return kelvra::GetProcessClassObject(clsid, iid, out);
}

STDAPI DllCanUnloadNow() noexcept { return kelvra::ProcessCanUnloadNow(); }

STDAPI DllRegisterServer() noexcept {
  return kelvra::com_boundary([] {
    std::wstring path;
    RETURN_IF_FAILED(ModulePath(path));
    return kelvra::RegisterSearchFilter(path);
  });
}

STDAPI DllUnregisterServer() noexcept { return kelvra::UnregisterSearchFilter(); }
