#pragma once
// The EUC-JP decoding engine, with JIS X 0212 after SS3 (0x8F).
#include "bbl_translate_engine.h"
#include "text.h"

namespace kelvra {

class euc_to_unicode_engine : public bbl_translate_engine<byte_text, utf16_text> {
 public:
  // Leaves pending at most two bytes: a lead byte, 0x8F, or 0x8F and one byte at the very end.
  void translate() override;
};

}  // namespace kelvra
