#pragma once
// Reads bytes as UTF-8, weighing each recognised character by its code point. Overlong forms,
// surrogates and five- or six-byte forms are assembled like any other; what lies above U+FFFF
// weighs nothing.
#include <cstdint>

#include "byte_classes.h"
#include "byte_scorer.h"
#include "weight_tables.h"

namespace kelvra {

struct utf8_scorer {
  std::uint32_t errors = 0;
  std::int32_t score = 0;
  std::int32_t state = 0;  // 0, or minus the number of continuation bytes still expected
  std::uint32_t code = 0;

  void feed(std::uint8_t b) noexcept {
    // NUL occurs in no text this reading recognises, in any state.
    if (b == 0x00) {
      ++errors;
      state = 0;
      return;
    }
    if (state == 0) {
      const int length = utf8_sequence_length[b];
      if (length == 0) {
        // A continuation byte, or 0xFE/0xFF, where a character should begin.
        ++errors;
      } else {
        // ASCII (length 1) leaves the state at 0 and weighs nothing.
        code = b & utf8_lead_mask[length];
        state = 1 - length;
      }
      return;
    }
    if ((b & 0xC0) != 0x80) {
      // A sequence broken off by a byte that is no continuation: that byte is consumed too.
      ++errors;
      state = 0;
      return;
    }
    code = code * 64 + (b & 0x3F);
    if (++state == 0) score += weight_of(unicode_weights, code);
  }
};

static_assert(byte_scorer<utf8_scorer>);

}  // namespace kelvra
