#pragma once
// Reads bytes as EUC-JP, weighing each recognised two-byte character.
#include <cstdint>

#include "byte_classes.h"
#include "byte_scorer.h"
#include "weight_tables.h"

namespace kelvra {

struct euc_scorer {
  std::uint32_t errors = 0;
  std::int32_t score = 0;
  // 0: expecting a character; 1: a lead byte has been read; -2 and -1: two or one bytes
  // after SS3 (0x8F) still to skip.
  std::int32_t state = 0;
  std::uint32_t code = 0;

  void feed(std::uint8_t b) noexcept {
    // NUL occurs in no EUC-JP text, in any state.
    if (b == 0x00) {
      ++errors;
      state = 0;
      return;
    }
    if (state == 0) {
      code = b;
      if (euc_lead_bytes[b]) {
        state = 1;
      } else if (b == 0x8F) {
        state = -2;
      }
      // Any other byte (ASCII, 0x80-0x8D, 0xA0, 0xFF) is passed over: no weight, no error.
      return;
    }
    if (state < 0) {
      // A byte of a JIS X 0212 character: skipped unexamined; such characters weigh nothing.
      ++state;
      return;
    }
    state = 0;
    if (b < 0x80) {
      // A lead byte followed by a 7-bit byte: both are consumed.
      ++errors;
    } else {
      // Every byte 0x80-0xFF completes the pair, assigned or not.
      code = code * 256 + b;
      score += weight_of(euc_weights, code);
    }
  }
};

static_assert(byte_scorer<euc_scorer>);

}  // namespace kelvra
