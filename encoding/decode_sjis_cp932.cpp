/*
 * Runs the shared whole-input decoder with the code page 932 engine.
 */
#include "decode_sjis_cp932.h"

#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra {

utf16_text decode_sjis_cp932(byte_view input) {
  return decode_whole<sjis_cp932_to_unicode_engine>(input);
}

}  // namespace kelvra
