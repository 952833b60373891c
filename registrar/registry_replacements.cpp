#include "registry_replacements.h"

#include <new>

#include "registry_name.h"

namespace kelvra {

registry_error registry_replacements::Add(std::u16string_view name,
                                          std::u16string_view value) noexcept {
  try {
    entries_.emplace_back(name, value);
    return win32_error::success;
  } catch (const std::bad_alloc&) {
    return win32_error::outofmemory;
  }
}

const std::u16string* registry_replacements::Find(std::u16string_view name) const noexcept {
  for (const auto& [entry_name, value] : entries_) {
    if (registry_names_equal(entry_name, name)) return &value;
  }
  return nullptr;
}

}  // namespace kelvra
