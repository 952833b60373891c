#pragma once
// Reads bytes as Shift_JIS (code page 932), weighing each recognised character.
#include <cstdint>

#include "byte_classes.h"
#include "byte_scorer.h"
#include "weight_tables.h"

namespace kelvra {

struct sjis_scorer {
  std::uint32_t errors = 0;
  std::int32_t score = 0;
  std::int32_t state = 0;  // 0: expecting a character; 1: a lead byte has been read
  std::uint32_t code = 0;

  void feed(std::uint8_t b) noexcept {
    // NUL and 0xFD-0xFF occur in no Shift_JIS text, in either state.
    if (b == 0x00 || b >= 0xFD) {
      ++errors;
      state = 0;
      return;
    }
    if (state == 0) {
      code = b;
      if (sjis_lead_bytes[b]) {
        state = 1;
      } else {
        // A single byte weighs something only as a listed half-width katakana.
        score += weight_of(sjis_weights, b);
      }
      return;
    }
    state = 0;
    if (sjis_trail_bytes[b]) {
      code = code * 256 + b;
      score += weight_of(sjis_weights, code);
    } else {
      // A lead byte followed by a byte that cannot trail it: both are consumed.
      ++errors;
    }
  }
};

static_assert(byte_scorer<sjis_scorer>);

}  // namespace kelvra
