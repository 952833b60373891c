#include "sjis_cp932_to_unicode_engine.h"

#include <cstdint>

#include "byte_classes.h"
#include "chunk_buffer.h"
#include "cp932_decode_table.h"

namespace kelvra {

namespace {

// A byte that may follow a lead byte: 0x40-0x7E, 0x80-0xFC.
constexpr bool is_sjis_trail(std::uint8_t t) noexcept { return t >= 0x40 && t <= 0xFC && t != 0x7F; }

struct sjis_sequence {
  // Pairs with an entry here are decoded by decode_in_chunks itself: above 0x7F, the table
  // has entries only under lead bytes, and only for valid trail bytes.
  static constexpr const decode_table<std::uint32_t>& pair_table = cp932_decode_table;
  static constexpr int longest_sequence = 2;

  // Decodes the sequence at p (a byte 0x80-0xFF); false when it is a lead byte at the end.
  template <bool near_end>
  static bool decode(const std::uint8_t*& p, const std::uint8_t* end, char16_t*& out) noexcept {
    const std::uint8_t b = p[0];
    if (sjis_lead_bytes[b]) {
      // A lead byte with nothing after it yet: it stays pending.
      if (near_end && end - p < 2) return false;
      const std::uint8_t t = p[1];
      if (const std::uint32_t unit = cp932_decode_table.lookup(b << 8 | t); unit != 0) {
        *out++ = static_cast<char16_t>(unit);
        p += 2;
      } else {
        // An unmappable pair is consumed whole; a byte that cannot trail is not consumed and
        // starts the next sequence.
        out = put_replacement(out);
        p += is_sjis_trail(t) ? 2 : 1;
      }
    } else if (b >= 0xA1 && b <= 0xDF) {
      // A half-width katakana.
      *out++ = static_cast<char16_t>(cp932_decode_table.lookup(b));
      p += 1;
    } else {
      // 0x80, 0xA0 and 0xFD-0xFF stand for the unit of the same value.
      *out++ = b;
      p += 1;
    }
    return true;
  }
};

}  // namespace

void sjis_cp932_to_unicode_engine::translate() {
  const std::size_t consumed = decode_in_chunks<sjis_sequence>(pending_input, output_text);
  pending_input.erase(0, consumed);
}

}  // namespace kelvra
