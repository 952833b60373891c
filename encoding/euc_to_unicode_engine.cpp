#include "euc_to_unicode_engine.h"

#include <cstdint>

#include "byte_classes.h"
#include "chunk_buffer.h"
#include "eucjp_decode_table.h"
#include "jisx0212_decode_table.h"

namespace kelvra {

namespace {

constexpr std::uint8_t single_shift_3 = 0x8F;

// A byte that may follow a lead byte: 0x40-0x7E, 0x80-0xFE (wider than EUC-JP's 0xA1-0xFE, so
// that a pair with a trail byte 0x40-0xA0 is consumed as one unmappable character).
constexpr bool is_euc_trail(std::uint8_t t) noexcept { return t >= 0x40 && t <= 0xFE && t != 0x7F; }

struct euc_sequence {
  // Pairs with an entry here are decoded by decode_in_chunks itself: above 0x7F, the table
  // has entries only under lead bytes, and only for valid trail bytes.
  static constexpr const decode_table<std::uint32_t>& pair_table = eucjp_decode_table;
  static constexpr int longest_sequence = 3;

  // Decodes the sequence at p (a byte 0x80-0xFF); false when it is unfinished at the end.
  template <bool near_end>
  static bool decode(const std::uint8_t*& p, const std::uint8_t* end, char16_t*& out) noexcept {
    const std::uint8_t b = p[0];
    if (euc_lead_bytes[b]) {
      // A lead byte with nothing after it yet: it stays pending.
      if (near_end && end - p < 2) return false;
      const std::uint8_t t = p[1];
      if (const std::uint32_t unit = eucjp_decode_table.lookup(b << 8 | t); unit != 0) {
        *out++ = static_cast<char16_t>(unit);
        p += 2;
      } else {
        // An unmappable pair is consumed whole; a byte that cannot trail is not consumed and
        // starts the next sequence.
        out = put_replacement(out);
        p += is_euc_trail(t) ? 2 : 1;
      }
    } else if (b == single_shift_3) {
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

void euc_to_unicode_engine::translate() {
  const std::size_t consumed = decode_in_chunks<euc_sequence>(pending_input, output_text);
  pending_input.erase(0, consumed);
}

}  // namespace kelvra
