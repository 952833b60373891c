#include "component_list.h"

#include <algorithm>

#include "hresult.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

constexpr wchar_t title_value[] = L"Title";
constexpr wchar_t description_value[] = L"Description";
constexpr wchar_t icon_value[] = L"Icon";
constexpr wchar_t extensions_value[] = L"Extensions";

// ERROR_SUCCESS maps to S_OK, so the result can go straight into RETURN_IF_FAILED;
// ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT from_win32(LSTATUS status) noexcept { return HRESULT_FROM_WIN32(status); }

// A clsid names exactly one subkey: an empty name would address the whole list and a backslash
// another key.
bool names_one_subkey(std::wstring_view clsid) noexcept {
  return !clsid.empty() && clsid.find(L'\\') == std::wstring_view::npos;
}

// Reads a value of the given type as UTF-16 units, without the terminator(s) the registry keeps.
// An absent value reads as empty.
HRESULT read_units(HKEY key, const wchar_t* name, DWORD expected_type, std::wstring& out) {
  out.clear();
  DWORD type = 0;
  DWORD bytes = 0;
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) return S_OK;
  if (status != ERROR_SUCCESS) return from_win32(status);
  // A value of another type fails the read instead of passing for an empty one.
  if (type != expected_type) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  for (;;) {
    // The extra unit makes up for an odd byte count, which the division rounds down: 7 bytes give
    // 7 / 2 + 1 = 4 units, room for 8 bytes. It also keeps the buffer from being empty when the
    // value holds no bytes.
    out.resize(bytes / sizeof(wchar_t) + 1);
    DWORD got = static_cast<DWORD>(out.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &got);
    if (status == ERROR_MORE_DATA) {
      bytes = got;  // the value grew between the two calls
      continue;
    }
    if (status != ERROR_SUCCESS) return from_win32(status);
    out.resize(got / sizeof(wchar_t));
    while (!out.empty() && out.back() == L'\0') out.pop_back();
    return S_OK;
  }
}

HRESULT read_component(HKEY components, const std::wstring& clsid, host_component& out) {
  unique_hkey key;
  RETURN_IF_FAILED(
      from_win32(RegOpenKeyExW(components, clsid.c_str(), 0, KEY_QUERY_VALUE, key.put())));
  out.clsid = clsid;
  RETURN_IF_FAILED(read_units(key.get(), title_value, REG_SZ, out.title));
  RETURN_IF_FAILED(read_units(key.get(), description_value, REG_SZ, out.description));
  RETURN_IF_FAILED(read_units(key.get(), icon_value, REG_SZ, out.icon));
  std::wstring joined;
  RETURN_IF_FAILED(read_units(key.get(), extensions_value, REG_MULTI_SZ, joined));
  out.extensions.clear();
  for (size_t start = 0; start < joined.size();) {
    size_t end = joined.find(L'\0', start);
    if (end == std::wstring::npos) end = joined.size();
    out.extensions.emplace_back(joined, start, end - start);
    start = end + 1;
  }
  return S_OK;
}

HRESULT write_units(HKEY key, const wchar_t* name, DWORD type, const std::wstring& units) {
  // REG_SZ carries one terminator, REG_MULTI_SZ a second one after the last string.
  const size_t terminators = type == REG_MULTI_SZ ? 2 : 1;
  std::wstring data = units;
  // The terminators are part of the data, so they count in the size passed below: "dat" and "txt"
  // joined are 7 units, stored as 9 units or 18 bytes.
  data.append(terminators, L'\0');
  return from_win32(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                   static_cast<DWORD>(data.size() * sizeof(wchar_t))));
}

}  // namespace

HRESULT read_component_list(std::vector<host_component>& out) noexcept {
  return com_boundary([&]() -> HRESULT {
    out.clear();
    unique_hkey components;
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, host_components_key, 0,
                      KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, components.put());
    if (opened == ERROR_FILE_NOT_FOUND) return S_OK;
    RETURN_IF_FAILED(from_win32(opened));
    std::vector<host_component> list;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];  // the longest key name the registry allows, plus its terminator
      DWORD length = static_cast<DWORD>(std::size(name));
      const LSTATUS status =
          RegEnumKeyExW(components.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      RETURN_IF_FAILED(from_win32(status));
      host_component component;
      RETURN_IF_FAILED(read_component(components.get(), std::wstring(name, length), component));
      list.push_back(std::move(component));
    }
    std::sort(list.begin(), list.end(),
              [](const host_component& a, const host_component& b) { return a.clsid < b.clsid; });
    out = std::move(list);
    return S_OK;
  });
}

HRESULT store_component(const host_component& component) noexcept {
  return com_boundary([&]() -> HRESULT {
    RETURN_HR_IF(E_INVALIDARG, !names_one_subkey(component.clsid));
    std::wstring joined;
    for (const std::wstring& extension : component.extensions) {
      // An empty extension or one holding a terminator would end the REG_MULTI_SZ list early.
      RETURN_HR_IF(E_INVALIDARG, extension.empty() || extension.find(L'\0') != std::wstring::npos);
      // Extensions are never empty here, so joined is empty only before the first one and no
      // separator leads the list.
      if (!joined.empty()) joined.push_back(L'\0');
      joined += extension;
    }
    const std::wstring path = std::wstring(host_components_key) + L"\\" + component.clsid;
    unique_hkey key;
    // Opens the key if it is already there and creates missing parent keys, so the first component
    // stored needs no setup.
    RETURN_IF_FAILED(from_win32(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                KEY_SET_VALUE, nullptr, key.put(), nullptr)));
    RETURN_IF_FAILED(write_units(key.get(), title_value, REG_SZ, component.title));
    RETURN_IF_FAILED(write_units(key.get(), description_value, REG_SZ, component.description));
    RETURN_IF_FAILED(write_units(key.get(), icon_value, REG_SZ, component.icon));
    return write_units(key.get(), extensions_value, REG_MULTI_SZ, joined);
  });
}

HRESULT remove_component(std::wstring_view clsid) noexcept {
  return com_boundary([&]() -> HRESULT {
    RETURN_HR_IF(E_INVALIDARG, !names_one_subkey(clsid));
    unique_hkey components;
    LSTATUS status = RegOpenKeyExW(
        HKEY_LOCAL_MACHINE, host_components_key, 0,
        KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE | KEY_SET_VALUE, components.put());
    if (status == ERROR_FILE_NOT_FOUND) return S_FALSE;
    RETURN_IF_FAILED(from_win32(status));
    const std::wstring name(clsid);
    status = RegDeleteTreeW(components.get(), name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) return S_FALSE;
    return from_win32(status);
  });
}

}  // namespace kelvra
