/*
 * Picks the decoder for a detected encoding, whole-text or block by block; read_thread_log and
 * log_decoder turn an empty optional into the not_japanese refusal.
 */
#include "decode_as.h"

#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"
#include "euc_to_unicode_engine.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra {

std::optional<utf16_text> decode_as(encoding_kind kind, byte_view bytes) {
  switch (kind) {
    case encoding_kind::shift_jis:
      return decode_sjis_cp932(bytes);
    case encoding_kind::euc_jp:
      return decode_euc_jp(bytes);
    default:
      return std::nullopt;
  }
}

std::optional<block_decoder> block_decoder_for(encoding_kind kind) {
  // The kinds accepted here must match those in decode_as, or a log would be read one way and
  // refused the other.
  switch (kind) {
    case encoding_kind::shift_jis:
      return block_decoder::running<sjis_cp932_to_unicode_engine>();
    case encoding_kind::euc_jp:
      return block_decoder::running<euc_to_unicode_engine>();
    default:
      return std::nullopt;
  }
}

std::string not_japanese_reason(encoding_kind kind) {
  return "not Shift_JIS or EUC-JP text (detected " + std::string(name_of(kind)) + ")";
}

}  // namespace kelvra
