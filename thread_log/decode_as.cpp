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

decoding_engine decoding_engine_for(encoding_kind kind) {
  switch (kind) {
    case encoding_kind::shift_jis:
      return decoding_engine(std::in_place_type<sjis_cp932_to_unicode_engine>);
    case encoding_kind::euc_jp:
      return decoding_engine(std::in_place_type<euc_to_unicode_engine>);
    default:
      return decoding_engine();
  }
}

}  // namespace kelvra
