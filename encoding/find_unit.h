#pragma once
// The first of a unit in a UTF-16 text, eight units at a time where the processor has SSE2. A
// thread log's text is searched whole for a U+0000 on every read, and split into its posts at
// every LF: a unit-by-unit search (the standard library's) cost about a tenth of the decoding
// in the one, and a large part of the search filter's chunks in the other.
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

#include "text.h"

namespace kelvra {

// The position of the first unit of text that is unit, or utf16_view::npos.
inline std::size_t find_unit(utf16_view text, char16_t unit) noexcept {
  std::size_t at = 0;
#if defined(__SSE2__)
  // The first two units one by one: a line of one character ends there, and the vector search
  // would cost more than it saves.
  for (const std::size_t head = text.size() < 2 ? text.size() : 2; at < head; ++at) {
    if (text[at] == unit) return at;
  }
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; at + 8 <= text.size(); at += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // Two mask bits per unit: the first set one is the low byte of the first unit found.
    if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
        found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == unit) return at;
  }
  return utf16_view::npos;
}

}  // namespace kelvra
