#pragma once
// A key of the Win32 registry read whole, for comparing what registration leaves: every subkey
// by its path below the key ("" for the key itself) with its values by name ("" for the default).
#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "unique_handle.h"

namespace kelvra::testing_support {

using registry_values = std::map<std::wstring, std::wstring>;
using registry_tree = std::map<std::wstring, registry_values>;

inline void read_registry_tree(HKEY key, const std::wstring& path, registry_tree& tree) {
  registry_values& values = tree[path];
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_length = 256;
    BYTE data[2048];
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &name_length, nullptr, &type, data, &size) != ERROR_SUCCESS)
      break;
    std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    values[std::wstring(name, name_length)] =
        type == REG_SZ ? text : L"<type " + std::to_wstring(type) + L">";
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_length = 256;
    if (RegEnumKeyExW(key, i, name, &name_length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    unique_hkey subkey;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, subkey.put()) != ERROR_SUCCESS) continue;
    const std::wstring sub(name, name_length);
    read_registry_tree(subkey.get(), path.empty() ? sub : path + L"\\" + sub, tree);
  }
}

// The tree below root\path, or nothing when that key does not exist.
inline std::optional<registry_tree> registry_tree_of(HKEY root, const std::wstring& path) {
  unique_hkey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  registry_tree tree;
  read_registry_tree(key.get(), L"", tree);
  return tree;
}

}  // namespace kelvra::testing_support
