/*
 * Decodes code page 932 bytes to UTF-16 by giving the shared decoding templates a description of
 * the encoding: its lead and trail bytes, its pair tables and its rule for single high bytes. The
 * entry points differ only in where the units go and which decode path runs.
 */
#include "sjis_cp932_to_unicode_engine.h"

#include <cstdint>

#include "byte_classes.h"
#include "cp932_decode_table.h"
#include "decode_input.h"
#include "pair_rows.h"

namespace kelvra {

namespace {

struct sjis_sequence {
  static constexpr const auto& lead_bytes = sjis_lead_bytes;
  static constexpr const auto& trail_bytes = sjis_trail_bytes;
  static constexpr const decode_table<std::uint32_t>& pair_table = cp932_decode_table;
  [[maybe_unused]] static constexpr const pair_rows& pair_units = cp932_pair_rows;
  static constexpr int longest_sequence = 2;

  // A byte 0x80-0xFF that is not a lead byte: always one byte.
  template <bool near_end>
  static bool decode_other(const std::uint8_t*& p, const std::uint8_t*, char16_t*& out) noexcept {
    const std::uint8_t b = *p++;
    // 0xB1, for example, looks up as U+FF71. The range starts above 0xA0 because that byte has no
    // table entry and would come out as U+0000.
    if (b >= 0xA1 && b <= 0xDF) {
      // A half-width katakana.
      *out++ = static_cast<char16_t>(cp932_decode_table.lookup(b));
    } else {
      // 0x80, 0xA0 and 0xFD-0xFF stand for the unit of the same value.
      *out++ = b;
    }
    // No byte handled here waits for another, so near_end doesn't matter.
    return true;
  }
};

}  // namespace

std::size_t sjis_cp932_to_unicode_engine::translate_from(byte_view input) {
  return decode_in_chunks<sjis_sequence>(input, output_text, chosen_decode_path());
}

decoded_span sjis_cp932_to_unicode_engine::translate_into(byte_view input, char16_t* out) noexcept {
  return decode_into<sjis_sequence>(input, out, chosen_decode_path());
}

decoded_span sjis_cp932_to_unicode_engine::translate_into_on(decode_path path, byte_view input,
                                                             char16_t* out) noexcept {
  return decode_into<sjis_sequence>(input, out, path);
}

void sjis_cp932_to_unicode_engine::translate() {
  // The erase runs after decoding has finished reading the view of pending_input; an unfinished
  // lead byte moves to the front for the next call.
  pending_input.erase(0, translate_from(pending_input));
}

}  // namespace kelvra
