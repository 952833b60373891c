#include "euc_to_unicode_engine.h"

#include <cstdint>

#include "byte_classes.h"
#include "decode_input.h"
#include "pair_rows.h"
#include "eucjp_decode_table.h"
#include "jisx0212_decode_table.h"

namespace kelvra {

namespace {

constexpr std::uint8_t single_shift_3 = 0x8F;

struct euc_sequence {
  static constexpr const auto& lead_bytes = euc_lead_bytes;
  static constexpr const auto& trail_bytes = euc_trail_bytes;
  static constexpr const decode_table<std::uint32_t>& pair_table = eucjp_decode_table;
  [[maybe_unused]] static constexpr const pair_rows& pair_units = eucjp_pair_rows;
  static constexpr int longest_sequence = 3;

  // A byte 0x80-0xFF that is not a lead byte; false when it is SS3 unfinished at the end.
  template <bool near_end>
  static bool decode_other(const std::uint8_t*& p, const std::uint8_t* end,
                           char16_t*& out) noexcept {
    const std::uint8_t b = p[0];
    if (b == single_shift_3) {
      // SS3 and two bytes of JIS X 0212, whatever their values; fewer stay pending.
      if (near_end && end - p < 3) return false;
      if (const std::uint32_t unit = jisx0212_decode_table.lookup(p[1] << 8 | p[2]); unit != 0) {
        *out++ = static_cast<char16_t>(unit);
      } else {
        out = put_replacement(out);
      }
      p += 3;
    } else {
      // 0x80-0x8D, 0xA0 and 0xFF stand for the unit of the same value.
      *out++ = b;
      p += 1;
    }
    return true;
  }
};

}  // namespace

std::size_t euc_to_unicode_engine::translate_from(byte_view input) {
  return decode_in_chunks<euc_sequence>(input, output_text, chosen_decode_path());
}

decoded_span euc_to_unicode_engine::translate_into(byte_view input, char16_t* out) noexcept {
  return decode_into<euc_sequence>(input, out, chosen_decode_path());
}

decoded_span euc_to_unicode_engine::translate_into_on(decode_path path, byte_view input,
                                                      char16_t* out) noexcept {
  return decode_into<euc_sequence>(input, out, path);
}

void euc_to_unicode_engine::translate() { pending_input.erase(0, translate_from(pending_input)); }

}  // namespace kelvra
