#pragma once
// EUC-JP bytes (with JIS X 0212 after SS3) to UTF-16 text; every invalid, unmappable or
// unfinished sequence becomes "?". Throws std::bad_alloc only.
#include "text.h"

namespace kelvra {

utf16_text decode_euc_jp(byte_view input);

}  // namespace kelvra
