// kelvra-server-entry FUNCTION DLL: calls DllRegisterServer or DllUnregisterServer of DLL in a
// process of this program's own bitness and exits with the HRESULT it returns. The 32-bit
// installer runs the 64-bit build of this program for the 64-bit search filter, which it
// cannot load itself, and gets the full HRESULT back as the exit code (regsvr32 would only say
// that the call failed). A DLL that cannot be loaded exits with the loader's error as an
// HRESULT, a missing entry point with HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) and a bad command
// line with E_INVALIDARG. A Windows program without a console, so the installer shows no window.
//
// Two unregistrations that need no DLL, for an uninstaller whose DLL is gone:
//   kelvra-server-entry UnregisterComponent     the component: what its DllUnregisterServer
//                                               does (the host's entry, then both registry
//                                               scripts and the type library in unregister
//                                               mode), from this program's own copies of the
//                                               scripts and the type library (32-bit only)
//   kelvra-server-entry UnregisterSearchFilter  the search filter's classes and ".dat" handler
// Each exits with the HRESULT of the step, as the DLL's own unregistration would run it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cwchar>

#include "hresult.h"
#include "unique_handle.h"
#if KELVRA_COMPONENT_STEPS
#include "self_registration.h"
#endif
#include "filter_registration.h"

namespace {

struct argument_list {
  int count = 0;
  LPWSTR* values = nullptr;
  argument_list() noexcept : values(CommandLineToArgvW(GetCommandLineW(), &count)) {}
  argument_list(const argument_list&) = delete;
  argument_list& operator=(const argument_list&) = delete;
  ~argument_list() { LocalFree(values); }
};

// The export named on the command line, as GetProcAddress takes it; null for any other name.
const char* server_entry_name(const wchar_t* argument) noexcept {
  if (std::wcscmp(argument, L"DllRegisterServer") == 0) return "DllRegisterServer";
  if (std::wcscmp(argument, L"DllUnregisterServer") == 0) return "DllUnregisterServer";
  return nullptr;
}

HRESULT call_server_entry(const char* function, const wchar_t* dll_path) noexcept {
  // The DLL's own folder is searched for what it imports, as regsvr32 does it.
  const kelvra::unique_module dll(LoadLibraryExW(dll_path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  RETURN_LAST_ERROR_IF(!dll);
  const auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(dll.get(), function)));
  if (entry == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return entry();
}

// The step the command line names; E_INVALIDARG for any other command line.
HRESULT run(const argument_list& arguments) noexcept {
  if (arguments.values == nullptr || arguments.count < 2) return E_INVALIDARG;
  const wchar_t* step = arguments.values[1];
  if (arguments.count == 2 && std::wcscmp(step, L"UnregisterSearchFilter") == 0) {
    return kelvra::unregister_search_filter();
  }
#if KELVRA_COMPONENT_STEPS
  if (arguments.count == 2 && std::wcscmp(step, L"UnregisterComponent") == 0) {
    return kelvra::unregister_server();
  }
#endif
  const char* function = arguments.count == 3 ? server_entry_name(step) : nullptr;
  if (function == nullptr) return E_INVALIDARG;
  return call_server_entry(function, arguments.values[2]);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const argument_list arguments;
  // Registration code may use COM (the filter's does not, a component's and the host's do): an
  // apartment around the call, as regsvr32 gives it.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HRESULT result = run(arguments);
  if (SUCCEEDED(apartment)) CoUninitialize();
  return static_cast<int>(result);
}
