#pragma once
// The replacements of one registry-script application: names, compared without regard to case,
// that stand between percent signs in a script, and the texts that take their place.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "registry_error.h"

namespace kelvra {

class registry_replacements {
 public:
  // Appends name = value; win32_error::outofmemory when it cannot be stored. A name added
  // twice keeps its first value.
  registry_error add(std::u16string_view name, std::u16string_view value) noexcept;

  // The value of name, or null when it has none.
  const std::u16string* find(std::u16string_view name) const noexcept;

 private:
  std::vector<std::pair<std::u16string, std::u16string>> entries_;
};

}  // namespace kelvra
