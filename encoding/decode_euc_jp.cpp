#include "decode_euc_jp.h"

#include <utility>

#include "euc_to_unicode_engine.h"

namespace kelvra {

utf16_text decode_euc_jp(byte_view input) {
  euc_to_unicode_engine engine;
  engine.pending_input.assign(input);
  engine.translate();
  engine.finish();
  return std::move(engine.output_text);
}

}  // namespace kelvra
