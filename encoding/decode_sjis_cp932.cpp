#include "decode_sjis_cp932.h"

#include <utility>

#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra {

utf16_text decode_sjis_cp932(byte_view input) {
  sjis_cp932_to_unicode_engine engine;
  engine.pending_input.assign(input);
  engine.translate();
  engine.finish();
  return std::move(engine.output_text);
}

}  // namespace kelvra
