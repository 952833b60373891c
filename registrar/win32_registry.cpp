#include "win32_registry.h"

namespace kelvra {
namespace {

// Reading covers enum_subkey and count_subkeys; writing covers create_key, set_string_value and
// delete_value.
constexpr REGSAM key_access = KEY_READ | KEY_WRITE;
// The longest key name the platform allows, and its terminator.
constexpr DWORD key_name_buffer = 256;

HKEY as_hkey(registry_key* key) noexcept { return reinterpret_cast<HKEY>(key); }
registry_key* as_key(HKEY key) noexcept { return reinterpret_cast<registry_key*>(key); }
const wchar_t* wide(const std::u16string& text) noexcept {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

registry_key* win32_registry::root() noexcept { return as_key(root_); }

registry_error win32_registry::open_key(registry_key* parent, const std::u16string& name,
                                        registry_key** key) noexcept {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(as_hkey(parent), wide(name), 0, key_access, &opened);
  *key = status == ERROR_SUCCESS ? as_key(opened) : nullptr;
  return status;
}

registry_error win32_registry::create_key(registry_key* parent, const std::u16string& name,
                                          registry_key** key) noexcept {
  HKEY created = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(as_hkey(parent), wide(name), 0, nullptr, REG_OPTION_NON_VOLATILE, key_access,
                      nullptr, &created, nullptr);
  *key = status == ERROR_SUCCESS ? as_key(created) : nullptr;
  return status;
}

void win32_registry::close_key(registry_key* key) noexcept {
  // The root was not opened here: it is predefined or the caller's own, so it must stay open.
  if (as_hkey(key) != root_) RegCloseKey(as_hkey(key));
}

registry_error win32_registry::set_string_value(registry_key* key, const std::u16string& name,
                                                const std::u16string& value) noexcept {
  // A REG_SZ value holds its terminator.
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  // An empty name means the key's default value, which is passed as null.
  return RegSetValueExW(as_hkey(key), name.empty() ? nullptr : wide(name), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()), bytes);
}

registry_error win32_registry::delete_value(registry_key* key,
                                            const std::u16string& name) noexcept {
  return RegDeleteValueW(as_hkey(key), name.empty() ? nullptr : wide(name));
}

registry_error win32_registry::delete_key(registry_key* parent,
                                          const std::u16string& name) noexcept {
  return RegDeleteKeyW(as_hkey(parent), wide(name));
}

registry_error win32_registry::enum_subkey(registry_key* key, std::uint32_t index,
                                           std::u16string& name) noexcept {
  wchar_t buffer[key_name_buffer];
  DWORD length = key_name_buffer;
  const LSTATUS status =
      RegEnumKeyExW(as_hkey(key), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  return registrar_boundary([&]() -> registry_error {
    name.assign(reinterpret_cast<const char16_t*>(buffer), length);
    return ERROR_SUCCESS;
  });
}

registry_error win32_registry::count_subkeys(registry_key* key, std::uint32_t& count) noexcept {
  DWORD subkeys = 0;
  const LSTATUS status =
      RegQueryInfoKeyW(as_hkey(key), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
  count = subkeys;
  return status;
}

}  // namespace kelvra
