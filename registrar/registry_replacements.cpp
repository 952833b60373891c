/*
 * Stores name and text pairs in a list that find scans from the front, so an earlier entry hides a
 * later one whose name differs only in case.
 */
#include "registry_replacements.h"

#include "registry_name.h"

namespace kelvra {

registry_error registry_replacements::add(std::u16string_view name,
                                          std::u16string_view value) noexcept {
  return registrar_boundary([&]() -> registry_error {
    entries_.emplace_back(name, value);
    return win32_error::success;
  });
}

// The result points into entries_, so a later add may invalidate it.
const std::u16string* registry_replacements::find(std::u16string_view name) const noexcept {
  for (const auto& [entry_name, value] : entries_) {
    if (registry_names_equal(entry_name, name)) return &value;
  }
  return nullptr;
}

}  // namespace kelvra
