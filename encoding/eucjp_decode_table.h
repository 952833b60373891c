#pragma once
// EUC-JP two-byte codes to UTF-16: SS2 half-width katakana (0x8E xx) and JIS X 0208 with the
// NEC and NEC-selected IBM rows, valued as code page 932 values them. Key: first * 256 +
// second byte; entry: one UTF-16 unit, 0 for none.
#include <cstdint>

#include "decode_table.h"

namespace kelvra {

extern const decode_table<std::uint32_t> eucjp_decode_table;

}  // namespace kelvra
