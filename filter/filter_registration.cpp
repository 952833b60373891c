#include "filter_registration.h"

#include <optional>
#include <string>

#include "apply_registry_script.h"
#include "filter_ids.h"
#include "hresult.h"
#include "registry_name.h"
#include "registry_replacements.h"
#include "unique_handle.h"
#include "win32_registry.h"

namespace kelvra {
namespace {

// The filter's class and the persistent handler that names it for IFilter
// ({89BCB740-6119-101A-BCB7-00DD010655AF}). Both are ours alone, so they are made afresh.
constexpr std::u16string_view class_script =
    uR"(
HKCR
{
  NoRemove CLSID
  {
    ForceRemove '%FILTER%' = s 'Kelvra thread log filter'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Both'
      }
    }
    ForceRemove '%HANDLER%' = s 'Kelvra thread log persistent handler'
    {
      PersistentAddinsRegistered
      {
        '{89BCB740-6119-101A-BCB7-00DD010655AF}' = s '%FILTER%'
      }
    }
  }
}
)";

// ".dat" belongs to everyone; only its PersistentHandler is ours.
constexpr std::u16string_view extension_script =
    uR"(
HKCR
{
  NoRemove .dat
  {
    PersistentHandler = s '%HANDLER%'
  }
}
)";

constexpr wchar_t extension_key[] = L".dat";
constexpr wchar_t extension_handler_key[] = L".dat\\PersistentHandler";
constexpr wchar_t handler_key[] = L"CLSID\\" KELVRA_CLSID_PERSISTENTHANDLER_TEXT;

// The module path with each single quote doubled, as a quoted script text needs it.
std::u16string quoted_path(std::wstring_view path) {
  std::u16string quoted;
  for (const wchar_t c : path) {
    quoted += static_cast<char16_t>(c);
    if (c == L'\'') quoted += u'\'';
  }
  return quoted;
}

HRESULT apply(std::u16string_view script, std::wstring_view module_path, script_mode mode) {
  registry_replacements replacements;
  RETURN_IF_FAILED(hresult_from_registry_error(
      replacements.add(u"FILTER", utf16_view(KELVRA_CLSID_SEARCHFILTER_TEXT))));
  RETURN_IF_FAILED(hresult_from_registry_error(
      replacements.add(u"HANDLER", utf16_view(KELVRA_CLSID_PERSISTENTHANDLER_TEXT))));
  RETURN_IF_FAILED(
      hresult_from_registry_error(replacements.add(u"MODULE", quoted_path(module_path))));
  win32_registry reg;
  return apply_registry_script(reg, script, replacements, mode).hresult();
}

// A string value below HKEY_CLASSES_ROOT (null name: the default value); none when the key or
// the value is missing or is no string.
std::optional<std::wstring> read_string(const wchar_t* key, const wchar_t* name) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

HRESULT write_string(const wchar_t* key, const wchar_t* name, const std::wstring& value) noexcept {
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return HRESULT_FROM_WIN32(
      RegSetKeyValueW(HKEY_CLASSES_ROOT, key, name, REG_SZ, value.c_str(), bytes));
}

bool names_our_handler(const std::optional<std::wstring>& handler) noexcept {
  return handler && registry_names_equal(utf16_view(*handler),
                                         utf16_view(KELVRA_CLSID_PERSISTENTHANDLER_TEXT));
}

// Removes ".dat" when it holds nothing at all: then registration made it.
void remove_extension_if_empty() noexcept {
  unique_hkey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension_key, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return;
  DWORD subkeys = 0, values = 0;
  const LSTATUS status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  key.reset();
  if (status == ERROR_SUCCESS && subkeys == 0 && values == 0)
    RegDeleteKeyW(HKEY_CLASSES_ROOT, extension_key);
}

}  // namespace

HRESULT register_search_filter(std::wstring_view module_path) noexcept {
  return com_boundary([&]() -> HRESULT {
    const std::optional<std::wstring> before = read_string(extension_handler_key, nullptr);
    // A registration over our own keeps what the first one remembered.
    std::optional<std::wstring> replaced = read_string(handler_key, replaced_handler_value);
    if (before && !names_our_handler(before)) replaced = before;

    RETURN_IF_FAILED(apply(class_script, module_path, script_mode::registration));
    HRESULT hr = replaced ? write_string(handler_key, replaced_handler_value, *replaced) : S_OK;
    if (SUCCEEDED(hr)) hr = apply(extension_script, module_path, script_mode::registration);
    if (FAILED(hr)) {
      // The extension script's own undo removed PersistentHandler: give ".dat" back the handler
      // it had before any registration of ours, or nothing.
      const std::optional<std::wstring>& restored = names_our_handler(before) ? replaced : before;
      if (restored)
        write_string(extension_handler_key, nullptr, *restored);
      else
        remove_extension_if_empty();
      apply(class_script, module_path, script_mode::unregistration);
    }
    return hr;
  });
}

HRESULT unregister_search_filter() noexcept {
  return com_boundary([&]() -> HRESULT {
    const std::optional<std::wstring> current = read_string(extension_handler_key, nullptr);
    if (names_our_handler(current)) {
      const std::optional<std::wstring> replaced = read_string(handler_key, replaced_handler_value);
      if (replaced) {
        RETURN_IF_FAILED(write_string(extension_handler_key, nullptr, *replaced));
      } else {
        RETURN_IF_FAILED(apply(extension_script, {}, script_mode::unregistration));
        remove_extension_if_empty();
      }
    }
    return apply(class_script, {}, script_mode::unregistration);
  });
}

}  // namespace kelvra
