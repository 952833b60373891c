#pragma once
// JIS X 0212 to UTF-16, for the EUC-JP sequences 0x8F xx yy. Key: xx * 256 + yy; entry: one
// UTF-16 unit, 0 for none.
#include <cstdint>

#include "decode_table.h"

namespace kelvra {

extern const decode_table<std::uint32_t> jisx0212_decode_table;

}  // namespace kelvra
