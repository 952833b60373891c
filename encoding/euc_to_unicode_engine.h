#pragma once
// The EUC-JP decoding engine, with JIS X 0212 after SS3 (0x8F).
#include <cstddef>

#include "bbl_translate_engine.h"
#include "decode_path.h"
#include "decoded_span.h"
#include "text.h"

namespace kelvra {

class euc_to_unicode_engine : public bbl_translate_engine<byte_text, utf16_text> {
 public:
  // Leaves pending at most two bytes: a lead byte, 0x8F, or 0x8F and one byte at the very end.
  void translate() override;

  // Decodes the complete sequences at the front of input onto output_text and returns how many
  // bytes they take; the rest is an unfinished last sequence. translate runs it on
  // pending_input, the whole-string decoder on the caller's bytes.
  std::size_t translate_from(byte_view input);

  // The same decoding straight into out, which has room for input.size() units, instead of
  // onto output_text: for a caller whose text lives in memory of its own.
  static decoded_span translate_into(byte_view input, char16_t* out) noexcept;
  // translate_into on the path given, not the chosen one: for comparing the two.
  static decoded_span translate_into_on(decode_path path, byte_view input, char16_t* out) noexcept;
};

}  // namespace kelvra
