#pragma once
// The JIS X 0201 half-width katakana, U+FF61-U+FF9F, as two decode-table leaves: [0] for the
// low bytes 0xA0-0xBF (0xA0 has no entry), [1] for 0xC0-0xDF. Both cp932_decode_table (the
// single bytes 0xA1-0xDF) and eucjp_decode_table (the SS2 row 0x8EA1-0x8EDF) point at them.
#include <cstdint>

#include "decode_table.h"

namespace kelvra {

extern const decode_table<std::uint32_t>::leaf halfwidth_katakana_leaves[2];

}  // namespace kelvra
