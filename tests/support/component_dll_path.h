#pragma once
// The built DLL's path (KELVRA_DLL_PATH) as the Windows calls that take a wide path want it.
#include <string>

namespace kelvra::testing_support {

inline std::wstring component_dll_path() {
  const std::string narrow = KELVRA_DLL_PATH;
  std::wstring path(narrow.begin(), narrow.end());
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace kelvra::testing_support
