#pragma once
// Shift_JIS (code page 932) bytes to UTF-16 text; every invalid, unmappable or unfinished
// sequence becomes "?". Throws std::bad_alloc only.
#include "text.h"

namespace kelvra {

utf16_text decode_sjis_cp932(byte_view input);

}  // namespace kelvra
