#pragma once
// The decoder for a detected encoding.
#include <optional>

#include "encoding_kind.h"
#include "text.h"

namespace kelvra {

// bytes decoded from Shift_JIS (code page 932) or EUC-JP, as kind says; nothing for any other
// kind, which no thread log is written in. Throws std::bad_alloc only.
std::optional<utf16_text> decode_as(encoding_kind kind, byte_view bytes);

}  // namespace kelvra
