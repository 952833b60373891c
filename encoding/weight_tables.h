#pragma once
// The character weights of frequency_weights under three keys, as constant three-level tables:
// code page 932 code, EUC-JP code and Unicode code point. A character weighs the same under
// every key.
#include <cstdint>

#include "decode_table.h"

namespace kelvra {

using weight_table = decode_table<std::int32_t>;

// Keyed by the code page 932 code: the byte for half-width katakana, lead*256+trail otherwise.
extern const weight_table sjis_weights;
// Keyed by the EUC-JP code: (0xA0+row)*256 + 0xA0+cell, or 0x8E00 + byte for half-width katakana.
extern const weight_table euc_weights;
// Keyed by the code point that code page 932 assigns to the character.
extern const weight_table unicode_weights;

// The weight table holds for code; 0 when code is above 0xFFFF or is not listed.
inline std::int32_t weight_of(const weight_table& table, std::uint32_t code) noexcept {
  return table.lookup(code);
}

}  // namespace kelvra
