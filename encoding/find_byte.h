#pragma once
// The first byte of a value in a byte string. The detector searches its whole sample for a NUL
// and for an ESC on every file. The Windows builds search it sixty-four bytes at a time with SSE2
// themselves: the C runtime's memchr they would call looks at one byte at a time under Wine, and
// those two searches were most of the detector's time there (3.5 of 6.3 us on a 4 KiB log). Other
// builds call memchr, which their C library already vectorizes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32) && defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

namespace kelvra {

// The offset of the first byte equal to value among the size bytes at bytes; size when there is
// none.
inline std::size_t find_byte(const std::uint8_t* bytes, std::size_t size,
                             std::uint8_t value) noexcept {
  std::size_t at = 0;
#if defined(_WIN32) && defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  const auto equal = [&](std::size_t from) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from)), wanted);
  };
  // Sixty-four bytes a step, tested together: the byte is rare, so a step nearly always finds
  // nothing, and the step that does is searched again sixteen bytes at a time below.
  for (; at + 64 <= size; at += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(equal(at), equal(at + 16)),
                                     _mm_or_si128(equal(at + 32), equal(at + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; at + 16 <= size; at += 16) {
    if (const auto hit = static_cast<unsigned>(_mm_movemask_epi8(equal(at))); hit != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(hit));
    }
  }
#endif
  if (at == size) return size;
  const void* hit = std::memchr(bytes + at, value, size - at);
  return hit == nullptr ? size
                        : static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
}

}  // namespace kelvra
