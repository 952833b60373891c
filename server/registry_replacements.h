#pragma once
// The replacements of one registry-script application: names, compared without regard to case,
// that stand between percent signs in a script, and the texts that take their place.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra {

class registry_replacements {
 public:
  // Appends name = value; E_OUTOFMEMORY when it cannot be stored. A name added twice keeps its
  // first value.
  HRESULT Add(std::wstring_view name, std::wstring_view value) noexcept;

  // The value of name, or null when it has none.
  const std::wstring* Find(std::wstring_view name) const noexcept;

 private:
  std::vector<std::pair<std::wstring, std::wstring>> entries_;
};

}  // namespace kelvra
