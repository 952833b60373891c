#pragma once
// Code page 932 (Shift_JIS, Windows-31J) to UTF-16, without the user-defined area. Key: the
// byte b for a single byte, lead * 256 + trail for a pair; entry: one UTF-16 unit, 0 for none.
#include <cstdint>

#include "decode_table.h"

namespace kelvra {

extern const decode_table<std::uint32_t> cp932_decode_table;

}  // namespace kelvra
