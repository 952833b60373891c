// KelvraHostRegistrar.dll: the substitute host's registrar as an in-process COM server under the
// host's registrar class, with its own self-registration.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <string>

#include "host_registrar.h"
#include "hresult.h"
#include "module_path.h"
#include "unique_handle.h"

namespace kelvra::host {
namespace {

// Relative to HKEY_CLASSES_ROOT; registration and removal both use it, so they act on the same
// key.
constexpr wchar_t class_key[] = L"CLSID\\{AC129136-EB1C-4FFF-B0A2-6D6761BE4138}";

// Raised and lowered by LockServer; DllCanUnloadNow reads it together with the count of live
// objects.
std::atomic<long> server_locks{0};

// The one class object, static: it holds no lock of its own.
class registrar_class_object final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The object is static and must not be deleted, so the counts are fixed and nonzero, and
  // QueryInterface has no need to call AddRef.
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return 2; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                           void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return com_boundary([&]() -> HRESULT {
      // Each registrar gets a plan of its own, built from the environment when it is created. The
      // local pointer drops its reference on return, so a registrar that lacks the requested
      // interface is destroyed, and otherwise the caller's reference keeps it alive.
      com_ptr<host_registrar> registrar =
          host_registrar::create(host_call_plan::from_environment());
      return registrar->QueryInterface(iid, out);
    });
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override {
    if (lock) {
      ++server_locks;
    } else {
      --server_locks;
    }
    return S_OK;
  }
};

registrar_class_object class_object;

// A null name writes the key's default value. REG_SZ sizes are in bytes and include the
// terminator: "Both" is (4 + 1) * 2 = 10 bytes.
HRESULT set_text(HKEY key, const wchar_t* name, const std::wstring& text) noexcept {
  return HRESULT_FROM_WIN32(
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
}

HRESULT register_server() {
  std::wstring path;
  // The path is fetched before any key is created, so a failure here leaves the registry
  // untouched. A later failure returns at once and keeps what was already written.
  RETURN_IF_FAILED(this_module_path(registration_path_buffer, path));
  unique_hkey clsid;
  RETURN_IF_FAILED(HRESULT_FROM_WIN32(RegCreateKeyExW(HKEY_CLASSES_ROOT, class_key, 0, nullptr, 0,
                                                      KEY_WRITE, nullptr, clsid.put(), nullptr)));
  RETURN_IF_FAILED(set_text(clsid.get(), nullptr, L"Kelvra substitute host registrar"));
  unique_hkey server;
  RETURN_IF_FAILED(HRESULT_FROM_WIN32(RegCreateKeyExW(clsid.get(), L"InprocServer32", 0, nullptr, 0,
                                                      KEY_WRITE, nullptr, server.put(), nullptr)));
  RETURN_IF_FAILED(set_text(server.get(), nullptr, path));
  // "Both" lets COM create the registrar directly in the caller's apartment, whether
  // single-threaded or multithreaded.
  return set_text(server.get(), L"ThreadingModel", L"Both");
}

}  // namespace
}  // namespace kelvra::host

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_HostRegistrar) return CLASS_E_CLASSNOTAVAILABLE;
  return kelvra::host::class_object.QueryInterface(iid, out);
}

// Unloading is allowed only when no registrar or indexing registration is alive and no LockServer
// lock is held; code still in use would otherwise be unmapped.
STDAPI DllCanUnloadNow() noexcept {
  return kelvra::host::host_registrar::live_objects() == 0 && kelvra::host::server_locks == 0
             ? S_OK
             : S_FALSE;
}

STDAPI DllRegisterServer() noexcept {
  // Building the path can throw, and com_boundary keeps an exception from leaving the exported
  // function.
  return kelvra::com_boundary([] { return kelvra::host::register_server(); });
}

// Removes the class's key; the component list stays, as a host's list outlives its registrar.
STDAPI DllUnregisterServer() noexcept {
  // The whole tree is deleted because the key has an InprocServer32 subkey. A key that is already
  // gone gives S_FALSE, still a success, so removing twice does no harm.
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, kelvra::host::class_key);
  return status == ERROR_FILE_NOT_FOUND ? S_FALSE : HRESULT_FROM_WIN32(status);
}
