#pragma once
// The first U+0000 in a UTF-16 text, eight units at a time where the processor has SSE2: a
// thread log's text is searched whole for one on every read, and a unit-by-unit search costs
// about a tenth of the decoding.
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

#include "text.h"

namespace kelvra {

// The position of the first U+0000 in text, or utf16_view::npos.
inline std::size_t find_nul_unit(utf16_view text) noexcept {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; at + 8 <= text.size(); at += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // Two mask bits per unit: the first set one is the low byte of the first U+0000.
    if (const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        nul != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(nul)) / 2;
    }
  }
#endif
  const std::size_t rest = text.substr(at).find(u'\0');
  return rest == utf16_view::npos ? rest : at + rest;
}

}  // namespace kelvra
