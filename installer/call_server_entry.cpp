// kelvra-server-entry FUNCTION DLL: calls DllRegisterServer or DllUnregisterServer of DLL in a
// process of this program's own bitness and exits with the HRESULT it returns. The 32-bit
// installer runs the 64-bit build of this program for the 64-bit search filter, which it
// cannot load itself, and gets the full HRESULT back as the exit code (regsvr32 would only say
// that the call failed). A DLL that cannot be loaded exits with the loader's error as an
// HRESULT, a missing entry point with HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) and a bad command
// line with E_INVALIDARG. A Windows program without a console, so the installer shows no window.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cwchar>

#include "unique_handle.h"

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
  if (!dll) return HRESULT_FROM_WIN32(GetLastError());
  const auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(dll.get(), function)));
  if (entry == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return entry();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const argument_list arguments;
  const char* function =
      arguments.values != nullptr && arguments.count == 3 ? server_entry_name(arguments.values[1]) : nullptr;
  if (function == nullptr) return static_cast<int>(E_INVALIDARG);
  // Registration code may use COM (the filter's does not, a component's may): an apartment
  // around the call, as regsvr32 gives it.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HRESULT result = call_server_entry(function, arguments.values[2]);
  if (SUCCEEDED(apartment)) CoUninitialize();
  return static_cast<int>(result);
}
