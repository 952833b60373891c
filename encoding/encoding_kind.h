#pragma once
// The detector's answer. The numbers are fixed (1 and 6 are never used): callers test them.
#include <cstdint>
#include <string_view>

namespace kelvra {

enum class encoding_kind : std::int32_t {
  none = 0,
  ascii = 2,
  shift_jis = 3,
  iso_2022_jp = 4,
  euc_jp = 5,
  utf_8 = 7,
  utf_16be = 8,
  utf_16le = 9,
  utf_32be = 10,
  utf_32le = 11,
};

// The enumerator's name, as the command-line tool prints it ("shift_jis", "utf_16le", ...).
constexpr std::string_view name_of(encoding_kind kind) noexcept {
  switch (kind) {
    case encoding_kind::none:
      return "none";
    case encoding_kind::ascii:
      return "ascii";
    case encoding_kind::shift_jis:
      return "shift_jis";
    case encoding_kind::iso_2022_jp:
      return "iso_2022_jp";
    case encoding_kind::euc_jp:
      return "euc_jp";
    case encoding_kind::utf_8:
      return "utf_8";
    case encoding_kind::utf_16be:
      return "utf_16be";
    case encoding_kind::utf_16le:
      return "utf_16le";
    case encoding_kind::utf_32be:
      return "utf_32be";
    case encoding_kind::utf_32le:
      return "utf_32le";
  }
  return "none";
}

}  // namespace kelvra
