/*
 * Decodes a complete EUC-JP text in one call, through decode_whole and the EUC engine.
 */
#include "decode_euc_jp.h"

#include "euc_to_unicode_engine.h"

namespace kelvra {

utf16_text decode_euc_jp(byte_view input) { return decode_whole<euc_to_unicode_engine>(input); }

}  // namespace kelvra
