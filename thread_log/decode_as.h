#pragma once
// The decoder for a detected encoding, for a whole text or for one that arrives in blocks.
#include <optional>
#include <variant>

#include "encoding_kind.h"
#include "euc_to_unicode_engine.h"
#include "sjis_cp932_to_unicode_engine.h"
#include "text.h"

namespace kelvra {

// bytes decoded from Shift_JIS (code page 932) or EUC-JP, as kind says; nothing for any other
// kind, which no thread log is written in. Throws std::bad_alloc only.
std::optional<utf16_text> decode_as(encoding_kind kind, byte_view bytes);

// The engine of one of the two encodings, or none.
using decoding_engine = std::variant<std::monostate, sjis_cp932_to_unicode_engine, euc_to_unicode_engine>;

// A fresh engine decoding Shift_JIS (code page 932) or EUC-JP as a stream, as kind says; none
// for any other kind.
decoding_engine decoding_engine_for(encoding_kind kind);

}  // namespace kelvra
