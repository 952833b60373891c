#pragma once
// Names in the registry and in scripts (keys, values, replacements, keywords) are compared
// without regard to case. Only ASCII letters fold: the scripts' names are ASCII, and folding
// more would claim an agreement with the platform's case table that nothing here checks.
#include <string_view>

namespace kelvra {

constexpr char16_t fold_registry_case(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

constexpr bool registry_names_equal(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_registry_case(a[i]) != fold_registry_case(b[i])) return false;
  }
  return true;
}

// A strict order consistent with registry_names_equal, for sorted containers of names.
struct registry_name_less {
  using is_transparent = void;
  constexpr bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t x = fold_registry_case(a[i]);
      const char16_t y = fold_registry_case(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

}  // namespace kelvra
