#pragma once
// The decoder for a detected encoding, for a whole text or for one that arrives in blocks.
#include <memory>
#include <optional>

#include "bbl_translate_engine.h"
#include "encoding_kind.h"
#include "text.h"

namespace kelvra {

// bytes decoded from Shift_JIS (code page 932) or EUC-JP, as kind says; nothing for any other
// kind, which no thread log is written in. Throws std::bad_alloc only.
std::optional<utf16_text> decode_as(encoding_kind kind, byte_view bytes);

using decoding_engine = bbl_translate_engine<byte_text, utf16_text>;

// A fresh engine decoding Shift_JIS (code page 932) or EUC-JP as a stream, as kind says; null
// for any other kind. Throws std::bad_alloc only.
std::unique_ptr<decoding_engine> decoding_engine_for(encoding_kind kind);

}  // namespace kelvra
