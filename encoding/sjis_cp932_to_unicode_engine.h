#pragma once
// The Shift_JIS (code page 932) decoding engine.
#include "bbl_translate_engine.h"
#include "text.h"

namespace kelvra {

class sjis_cp932_to_unicode_engine : public bbl_translate_engine<byte_text, utf16_text> {
 public:
  // Leaves pending at most one byte: a lead byte at the very end.
  void translate() override;
};

}  // namespace kelvra
