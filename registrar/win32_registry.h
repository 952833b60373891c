#pragma once
// The registry interface over the Win32 registry, below HKEY_CLASSES_ROOT or below any key the
// caller has open (which it keeps and closes itself). Keys are opened with read and write
// access; error codes are the platform's, passed through.
#include <windows.h>

#include <string_view>

#include "registry.h"

namespace kelvra {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

// The platform's wide texts as the interpreter's UTF-16 texts.
inline std::u16string_view utf16_view(std::wstring_view text) noexcept {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

class win32_registry final : public registry {
 public:
  explicit win32_registry(HKEY root = HKEY_CLASSES_ROOT) noexcept : root_(root) {}

  registry_key* root() noexcept override;
  registry_error open_key(registry_key* parent, const std::u16string& name,
                          registry_key** key) noexcept override;
  registry_error create_key(registry_key* parent, const std::u16string& name,
                            registry_key** key) noexcept override;
  void close_key(registry_key* key) noexcept override;
  registry_error set_string_value(registry_key* key, const std::u16string& name,
                                  const std::u16string& value) noexcept override;
  registry_error delete_value(registry_key* key, const std::u16string& name) noexcept override;
  registry_error delete_key(registry_key* parent, const std::u16string& name) noexcept override;
  registry_error enum_subkey(registry_key* key, std::uint32_t index,
                             std::u16string& name) noexcept override;
  registry_error count_subkeys(registry_key* key, std::uint32_t& count) noexcept override;

 private:
  HKEY root_;
};

}  // namespace kelvra
