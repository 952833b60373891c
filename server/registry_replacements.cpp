/*
 * Keeps replacements in the order they were added and searches them from the front, so the
 * earliest entry of a name wins.
 */
#include "registry_replacements.h"

#include <algorithm>

#include "hresult.h"

namespace kelvra {
namespace {

// Replacement names are ASCII words; letters match in either case.
wchar_t FoldCase(wchar_t c) noexcept {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Lengths must agree too: Module matches MODULE but not Modul.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) noexcept {
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

HRESULT registry_replacements::Add(std::wstring_view name, std::wstring_view value) noexcept {
  return com_boundary([&] {
    entries_.emplace_back(name, value);
    return S_OK;
  });
}

// The pointer leads into entries_, so a later Add may leave it dangling.
const std::wstring* registry_replacements::Find(std::wstring_view name) const noexcept {
  for (const auto& [entry_name, value] : entries_) {
    if (EqualIgnoringCase(entry_name, name)) return &value;
  }
  return nullptr;
}

}  // namespace kelvra
