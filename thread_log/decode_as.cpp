#include "decode_as.h"

#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"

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

}  // namespace kelvra
