#pragma once
// The decoding kernel both engines run, its scalar path: bytes 0x00-0x7F, pairs of a lead byte
// and a trail byte, and, from each engine, its other sequences, a segment at a time. Every build
// has it and it decides what the text is; block_kernel.h is the vector path beside it, and
// decode_input.h runs either over a whole input.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode_table.h"
#include "decoded_span.h"
#include "replacement_text.h"
#include "text.h"

namespace kelvra {

// How many bytes of ASCII and how many pairs one segment takes at most, and what it reads and
// writes: the ASCII run at its start, then the run of pairs after it.
inline constexpr std::size_t segment_ascii = 32;
inline constexpr std::size_t segment_pairs = 8;
inline constexpr std::size_t segment_bytes = segment_ascii + 2 * segment_pairs;
inline constexpr std::size_t segment_units = segment_ascii + segment_pairs;

struct chunk_buffer {
  static constexpr std::size_t capacity = 1024;
  // A chunk is appended once it holds this many units; the room above it takes what one
  // segment begun below it writes.
  static constexpr std::size_t flush_threshold = capacity - segment_units;

  std::array<char16_t, capacity> units;
};

// Writes replacement_text at out; returns the position after it.
inline char16_t* put_replacement(char16_t* out) noexcept {
  for (const char16_t unit : replacement_text) *out++ = unit;
  return out;
}

// One bit per byte of the segment_bytes bytes at p, from bit 0 on: set for a byte 0x80-0xFF.
inline std::uint64_t high_bits(const std::uint8_t* p) noexcept {
#if defined(__SSE2__)
  const auto bits16 = [p](std::size_t at) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)))));
  };
  return bits16(0) | bits16(16) << 16 | bits16(32) << 32;
#else
  std::uint64_t bits = 0;
  for (std::size_t at = 0; at < segment_bytes; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + at, sizeof word);
    std::uint64_t byte_bits;
    if constexpr (std::endian::native == std::endian::little) {
      // The multiplication gathers the eight high bits into the top byte, in byte order.
      byte_bits = ((word & 0x8080808080808080u) * 0x0002040810204081u) >> 56;
    } else {
      byte_bits = 0;
      for (std::size_t k = 0; k < 8; ++k)
        byte_bits |= static_cast<std::uint64_t>(p[at + k] >> 7) << k;
    }
    bits |= byte_bits << at;
  }
  return bits;
#endif
}

// Writes the segment_ascii bytes at p as as many units at out, whatever they are: the leading
// ASCII among them is decoded text, the rest is overwritten or lies past the segment.
inline void widen_ascii(const std::uint8_t* p, char16_t* out) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0; at < segment_ascii; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#else
  for (std::size_t k = 0; k < segment_ascii; ++k) out[k] = p[k];
#endif
}

// Writes the units the pair table gives the segment_pairs pairs at p, whatever their bytes, at
// out; returns one bit per pair, bit 2k for pair k, set where the unit is 0 (not mapped).
template <class Sequence>
inline std::uint32_t put_pair_units(const std::uint8_t* p, char16_t* out) noexcept {
  const auto unit = [p](std::size_t k) {
    return static_cast<int>(Sequence::pair_table.lookup(p[2 * k], p[2 * k + 1]));
  };
#if defined(__SSE2__)
  // Each unit goes from its leaf straight into its lane, and the eight leave in one store.
  __m128i units = _mm_cvtsi32_si128(unit(0));
  units = _mm_insert_epi16(units, unit(1), 1);
  units = _mm_insert_epi16(units, unit(2), 2);
  units = _mm_insert_epi16(units, unit(3), 3);
  units = _mm_insert_epi16(units, unit(4), 4);
  units = _mm_insert_epi16(units, unit(5), 5);
  units = _mm_insert_epi16(units, unit(6), 6);
  units = _mm_insert_epi16(units, unit(7), 7);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
  return static_cast<std::uint32_t>(
             _mm_movemask_epi8(_mm_cmpeq_epi16(units, _mm_setzero_si128()))) &
         0x5555u;
#else
  std::uint32_t unmapped = 0;
  for (std::size_t k = 0; k < segment_pairs; ++k) {
    const std::uint32_t u = unit(k);
    out[k] = static_cast<char16_t>(u);
    unmapped |= static_cast<std::uint32_t>(u == 0) << (2 * k);
  }
  return unmapped;
#endif
}

// Decodes the pair at p, a lead byte and the byte after it, as Sequence's pair table maps it,
// and advances p and out past it.
template <class Sequence>
inline void decode_pair(const std::uint8_t*& p, char16_t*& out) noexcept {
  const std::uint8_t trail = p[1];
  if (const std::uint32_t unit = Sequence::pair_table.lookup(p[0], trail); unit != 0) {
    *out++ = static_cast<char16_t>(unit);
    p += 2;
  } else {
    // An unmappable pair is consumed whole; a byte that cannot trail is not consumed and starts
    // the next sequence.
    out = put_replacement(out);
    p += Sequence::trail_bytes[trail] ? 2 : 1;
  }
}

// Decodes one segment at p: the run of ASCII there, up to segment_ascii bytes, and the run of
// pairs after it, up to segment_pairs pairs, and advances p and out past them. The work is the
// same whatever the runs' lengths, so where a run ends costs no branch: Japanese text changes
// between ASCII and pairs every few characters, and a branch on it would be mispredicted about
// as often. A pair is taken as one where its first byte is 0x80-0xFF; above 0x7F the pair
// tables hold entries only for a lead byte and a valid trail byte, so a unit of 0 is where
// something else stands: the run ends there and that sequence is decoded on its own.
//
// Reads segment_bytes bytes at p and writes up to segment_units units at out; with near_end
// false, decode_other may read what it needs past them.
template <class Sequence>
inline void decode_segment(const std::uint8_t*& p, const std::uint8_t* end,
                           char16_t*& out) noexcept {
  static_assert(segment_ascii == 32, "the ASCII run is counted in a 32-bit word");
  const std::uint64_t high = high_bits(p);
  widen_ascii(p, out);
  if (static_cast<std::uint32_t>(high) == 0) {
    // A whole segment of ASCII: in ASCII text nearly every segment, in Japanese text almost
    // none, so the branch is foreseen either way.
    p += segment_ascii;
    out += segment_ascii;
    return;
  }
  // The segment_ascii bytes are not all ASCII, so the run ends among them: its length comes
  // from their 32 bits alone, which a 32-bit processor counts in one instruction.
  const auto ascii = static_cast<std::size_t>(std::countr_zero(static_cast<std::uint32_t>(high)));
  const std::uint8_t* const pairs_at = p + ascii;
  // Pair k's first byte is ascii + 2k bytes on: the pairs run to the first of them below 0x80.
  const std::uint32_t low_leads = ~static_cast<std::uint32_t>(high >> ascii) & 0x5555u;
  const auto pairs =
      static_cast<std::size_t>(std::countr_zero(low_leads | 1u << 2 * segment_pairs)) / 2;
  const std::uint32_t unmapped =
      put_pair_units<Sequence>(pairs_at, out + ascii) & ((std::uint32_t{1} << 2 * pairs) - 1);
  if (unmapped != 0) [[unlikely]] {
    const auto mapped = static_cast<std::size_t>(std::countr_zero(unmapped)) / 2;
    p = pairs_at + 2 * mapped;
    out += ascii + mapped;
    if (Sequence::lead_bytes[p[0]]) {
      decode_pair<Sequence>(p, out);
    } else {
      Sequence::template decode_other<false>(p, end, out);
    }
    return;
  }
  p = pairs_at + 2 * pairs;
  out += ascii + pairs;
}

// Decodes from p towards end, writing units from out on, until the input is used up, a
// sequence is not complete before end (incomplete is then set), or out reaches full; advances
// p and out past what it decoded. Writes up to segment_units units past full.
//
// Sequence describes the encoding: lead_bytes and trail_bytes (256-entry byte classes), the
// pair_table of lead * 256 + trail, the longest_sequence in bytes, and decode_other<near_end>(p,
// end, out) for a byte 0x80-0xFF that is not a lead byte. decode_other is called with p < end:
// it decodes the sequence at p, writes its units at out and advances both, or returns false,
// changing nothing, when the sequence is not complete before end. With near_end false at least
// longest_sequence bytes follow p, so it need not check for the end.
template <class Sequence>
inline void decode_window(const std::uint8_t*& p_ref, const std::uint8_t* end, char16_t*& out_ref,
                          char16_t* const full, bool& incomplete) noexcept {
  // A segment reads segment_bytes bytes, and decode_other after it up to longest bytes more.
  constexpr std::ptrdiff_t lookahead = segment_bytes;
  constexpr std::ptrdiff_t longest = Sequence::longest_sequence;
  static_assert(longest <= 3);

  // The positions are the loop's own until it ends: each segment's start depends on the one
  // before, and kept behind the references they would be stored and loaded again every segment.
  const std::uint8_t* p = p_ref;
  char16_t* out = out_ref;
  // Far from the end of the input. A sequence is at most `longest` bytes and gives at least
  // one unit, so below limit every segment may read lookahead + longest bytes at p.
  for (;;) {
    const std::ptrdiff_t far_steps = (end - p - lookahead) / longest;
    if (far_steps <= 0 || out >= full) break;
    char16_t* const limit = out + std::min<std::ptrdiff_t>(full - out, far_steps);
    while (out < limit) decode_segment<Sequence>(p, end, out);
  }
  // The last bytes of the input, one sequence at a time.
  while (out < full && p < end) {
    const std::uint8_t b = p[0];
    if (b < 0x80) {
      *out++ = b;
      ++p;
    } else if (Sequence::lead_bytes[b]) {
      // A lead byte with nothing after it yet: it stays pending.
      if (end - p < 2) {
        incomplete = true;
        break;
      }
      decode_pair<Sequence>(p, out);
    } else if (!Sequence::template decode_other<true>(p, end, out)) {
      incomplete = true;
      break;
    }
  }
  p_ref = p;
  out_ref = out;
}

}  // namespace kelvra
