#pragma once
// The decoder for a detected encoding, for a whole text or for one that arrives in blocks.
#include <optional>
#include <string>

#include "block_decoder.h"
#include "encoding_kind.h"
#include "text.h"

namespace kelvra {

// bytes decoded from Shift_JIS (code page 932) or EUC-JP, as kind says; nothing for any other
// kind, which no thread log is written in. Throws std::bad_alloc only.
std::optional<utf16_text> decode_as(encoding_kind kind, byte_view bytes);

// A fresh block decoder of Shift_JIS (code page 932) or EUC-JP, as kind says; none for any
// other kind.
std::optional<block_decoder> block_decoder_for(encoding_kind kind);

// Why text of that kind is no thread log: "not Shift_JIS or EUC-JP text (detected KIND)".
std::string not_japanese_reason(encoding_kind kind);

}  // namespace kelvra
